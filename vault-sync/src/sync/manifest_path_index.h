#pragma once
// A lookup from a path to the map keys of a manifest's entries at that path, so that a pass finds the entry a new
// one replaces, or tells whether a path is taken, without walking the whole manifest. It points into the
// manifest's own keys and paths (the map's nodes never move): every insertion, removal or change of path in the
// manifest must be told to it before the entry goes. Not thread-safe.

#include <string>
#include <string_view>
#include <unordered_map>

#include "records/manifest.h"

namespace vault_sync {

class ManifestPathIndex {
 public:
  explicit ManifestPathIndex(const Manifest& manifest);

  // The smallest map key among the entries at `path` (a stable choice whatever the map's order); null when no
  // entry is at `path`.
  const std::string* first_key_at(std::string_view path) const;

  // `key` and `entry` are the manifest's own (the key and entry of one of its nodes).
  void add(const std::string& key, const ManifestEntry& entry);
  void remove(const std::string& key, const ManifestEntry& entry);

 private:
  std::unordered_multimap<std::string_view, const std::string*> keys_;
};

}  // namespace vault_sync
