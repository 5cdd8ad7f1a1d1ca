#include "sync/unfetchable_content.h"

#include <cstdio>
#include <unordered_set>

#include "local/local_files.h"
#include "paths/vault_paths.h"
#include "records/uuid.h"
#include "scan/content_hash.h"
#include "store/content_transfers.h"
#include "sync/content_publish.h"

namespace vault_sync {

bool is_unfetchable_key(std::string_view key) { return key.starts_with(kUnfetchableKeyPrefix); }

std::unordered_map<std::string, std::string> local_sources_of_missing_content(
    const Manifest& remote, const std::vector<LocalFileEntry>& local_files) {
  std::unordered_map<std::string, std::string> sources;
  std::unordered_set<std::string_view> missing;
  for (const auto& [key, entry] : remote.files)
    if (is_unfetchable_key(key)) missing.insert(entry.content_hash);
  if (missing.empty()) return sources;
  for (const LocalFileEntry& file : local_files)
    if (missing.contains(file.hash)) sources.try_emplace(file.hash, slash_form(std::string_view(file.path)));
  return sources;
}

void hold_unfetchable(PassState& state, const std::string& key, const std::string& vault_path,
                      const std::string& content_hash) {
  state.report_held(vault_path, SyncError::not_found(content_object_key(content_hash) + " (path: " + vault_path + ")"));
  if (is_unfetchable_key(key)) return;
  if (auto entry = state.drop_entry(key)) {
    state.mark(entry->path);
    state.file_entry(std::string(kUnfetchableKeyPrefix) + new_uuid_v4(), std::move(*entry));
  }
}

Result<void> restore_missing_content(PassState& state) {
  if (state.missing_content_sources.empty()) return {};
  std::vector<std::string> flagged;
  for (const auto& [key, entry] : state.new_manifest.files)
    if (is_unfetchable_key(key) && state.missing_content_sources.contains(entry.content_hash)) flagged.push_back(key);
  std::unordered_set<std::string> stored;
  for (const std::string& key : flagged) {
    const auto found = state.new_manifest.files.find(key);
    if (found == state.new_manifest.files.end()) continue;
    const std::string hash = found->second.content_hash;
    if (!stored.contains(hash)) {
      const std::string& source = state.missing_content_sources.at(hash);
      auto bytes = state.read_vault_file(source);
      if (!bytes) return std::move(bytes).error();
      if (!bytes->has_value()) continue;
      // Changed since the scan: the next pass hashes it again.
      if (content_hash(**bytes) != hash) continue;
      if (auto published = publish_content(state, **bytes, hash); !published) return std::move(published).error();
      std::fprintf(stderr, "[sync] stored again the missing content of %s from %s\n", found->second.path.c_str(),
                   source.c_str());
      stored.insert(hash);
    }
    auto entry = state.drop_entry(key);
    state.mark(entry->path);
    state.file_entry(new_uuid_v4(), std::move(*entry));
  }
  return {};
}

}  // namespace vault_sync
