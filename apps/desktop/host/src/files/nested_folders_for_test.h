#pragma once
// The path of a folder in a chain of folders each inside the one before, as vault_sync::testing::make_nested_folders
// makes them ("d/d/…/d"): tests reach such a chain far past the system's path limit. Header-only, so that no test
// helper ends up in the program.

#include <string>

#include "support/temp_vault.h"

namespace velmora::files {

// `top` followed by `levels` times "/d".
inline std::string nested_folder_path(const std::string& top, std::size_t levels) {
  std::string path = top;
  for (std::size_t i = 0; i < levels; ++i) path += "/d";
  return path;
}

}  // namespace velmora::files
