/*
 * Keeps pointers into the manifest in a multimap, since several entries may share one path;
 * lookups choose among them by key text, removal by key address.
 */
#include "sync/manifest_path_index.h"

namespace vault_sync {

ManifestPathIndex::ManifestPathIndex(const Manifest& manifest) {
  keys_.reserve(manifest.files.size());
  for (const auto& [key, entry] : manifest.files) add(key, entry);
}

const std::string* ManifestPathIndex::first_key_at(std::string_view path) const {
  const std::string* first = nullptr;
  const auto [begin, end] = keys_.equal_range(path);
  for (auto it = begin; it != end; ++it)
    if (first == nullptr || *it->second < *first) first = it->second;
  return first;
}

void ManifestPathIndex::add(const std::string& key, const ManifestEntry& entry) { keys_.emplace(entry.path, &key); }

void ManifestPathIndex::remove(const std::string& key, const ManifestEntry& entry) {
  const auto [begin, end] = keys_.equal_range(entry.path);
  // Addresses are compared, so a copy of the key with equal text would match nothing and its entry
  // would stay.
  for (auto it = begin; it != end; ++it)
    if (it->second == &key) {
      keys_.erase(it);
      return;
    }
}

}  // namespace vault_sync
