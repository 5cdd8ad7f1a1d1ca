/*
 * Finds stored objects that a manifest no longer refers to. referenced_content_keys builds keys in
 * the form select_gc_candidates looks up under "content/", and without_fresh_content drops the
 * young ones from a candidate list. may_reuse_stored_content is the counterpart for a pass that
 * stores content, with half the minimum age as its limit.
 */
#include "sync/gc_candidates.h"

#include <string_view>

#include "sync/missing_content_keys.h"

namespace vault_sync {

void referenced_content_keys(const std::unordered_map<std::string, ManifestEntry>& files,
                             std::unordered_set<std::string>& keys) {
  keys.reserve(keys.size() + files.size());
  for (const auto& [map_key, entry] : files) keys.insert("content/" + entry.content_hash);
}

std::vector<ListedObject> select_gc_candidates(std::vector<ListedObject> listing,
                                               const std::unordered_set<std::string>& content_keys,
                                               const std::unordered_set<std::string>& legacy_keys) {
  std::vector<ListedObject> candidates;
  for (ListedObject& object : listing) {
    const std::string_view key = object.key;
    bool keep = false;
    // Markers also begin with "manifests/", so this test must stay ahead of the next one, which
    // would keep them all.
    if (key.starts_with(kMissingMarkerPrefix)) {
      keep = legacy_keys.contains(std::string(flagged_key_of_marker(key)));
    } else if (key.starts_with("manifests/")) {
      keep = true;
    } else if (key.starts_with("content/")) {
      keep = content_keys.contains(object.key);
    } else {
      // Older clients stored a file's bytes under the entry's map key; such an object is used while that key lives.
      keep = legacy_keys.contains(object.key);
    }
    // `key` views into object.key, so the move has to be the last step for this object.
    if (!keep) candidates.push_back(std::move(object));
  }
  return candidates;
}

bool may_reuse_stored_content(std::optional<std::chrono::seconds> age, std::chrono::seconds minimum_age) {
  // With a minimum of 3600 seconds the limit is 1800: age 1799 is reused, 1800 is not.
  return age && *age < minimum_age / 2;
}

std::vector<ListedObject> without_fresh_content(std::vector<ListedObject> candidates,
                                                std::chrono::seconds minimum_age) {
  std::erase_if(candidates, [minimum_age](const ListedObject& object) {
    return (object.key.starts_with("content/") || object.key.starts_with(kMissingMarkerPrefix)) &&
           (!object.age || *object.age < minimum_age);
  });
  return candidates;
}

}  // namespace vault_sync
