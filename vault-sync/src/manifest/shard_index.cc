/*
 * Hashes a path to one of eight shards and copies out the entries that fall into a given one.
 */
#include "manifest/shard_index.h"

#include <algorithm>

#include "manifest/siphash13.h"

namespace vault_sync {

unsigned manifest_shard_index(std::string_view path) {
  std::string bytes(path);
  // Both spellings of a path must give one shard: "notes\a.md" is hashed as "notes/a.md" and gives
  // 5.
  std::replace(bytes.begin(), bytes.end(), '\\', '/');
  bytes.push_back(static_cast<char>(0xFF));
  return static_cast<unsigned>(siphash13(0, 0, bytes) & 7);
}

std::string manifest_shard_key(unsigned shard) { return "manifests/m" + std::to_string(shard); }

Manifest manifest_shard_entries(const Manifest& manifest, unsigned shard) {
  Manifest out;
  for (const auto& [key, entry] : manifest.files) {
    if (manifest_shard_index(entry.path) == shard) out.files.emplace(key, entry);
  }
  return out;
}

}  // namespace vault_sync
