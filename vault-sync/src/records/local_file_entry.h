#pragma once
// One file found by the local scan: the local side of the three-way plan.

#include <cstdint>
#include <filesystem>
#include <string>

namespace vault_sync {

struct LocalFileEntry {
  std::filesystem::path path;  // relative to the vault root, as the listing gave it (not normalised)
  std::string hash;            // "sha256:" + 64 lower-case hex digits
  std::uint64_t size = 0;

  friend bool operator==(const LocalFileEntry&, const LocalFileEntry&) = default;
};

}  // namespace vault_sync
