/*
 * Selects by path and hash alone: manifest entries the scan would skip are dropped, and local
 * files are checked against the base's hashes.
 */
#include "sync/local_work.h"

#include <deque>
#include <string_view>
#include <unordered_map>

#include "paths/vault_paths.h"
#include "scan/local_scan.h"

namespace vault_sync {

Manifest without_unscanned_files(const Manifest& manifest) {
  Manifest kept;
  for (const auto& [key, entry] : manifest.files)
    if (!is_never_scanned(slash_form(std::string_view(entry.path)))) kept.files.emplace(key, entry);
  return kept;
}

std::vector<std::string> unsynced_local_paths(const std::vector<LocalFileEntry>& local_files, const Manifest& base) {
  std::unordered_map<std::string_view, const std::string*> base_hash;
  base_hash.reserve(base.files.size());
  for (const auto& [_, entry] : base.files) base_hash[entry.path] = &entry.content_hash;
  std::deque<std::string> copies;
  std::vector<std::string> paths;
  for (const LocalFileEntry& file : local_files) {
    const std::string_view path = slash_form_view(file.path, copies);
    auto it = base_hash.find(path);
    // With a.md at h1 in the base, a local a.md at h2 and a new b.md are both listed; a base entry
    // without a local file adds nothing.
    if (it == base_hash.end() || *it->second != file.hash) paths.emplace_back(path);
  }
  return paths;
}

}  // namespace vault_sync
