#pragma once
// What a new vault holds: the fixed folders and the default state files with their exact bytes.

#include <string>
#include <vector>

namespace velmora::vault {

struct DefaultFile {
  std::string path;   // vault-relative, "/" separated
  std::string bytes;  // exact content
};

// The 18 folders of a vault, vault-relative, in the order they are created.
const std::vector<std::string>& vault_folders();

// The six default files, in the order they are written: five JSON files (two-space indent, keys in ascending byte
// order, no final newline) and the 40-byte north-star note.
const std::vector<DefaultFile>& default_vault_files();

}  // namespace velmora::vault
