/*
 * Moves a manifest entry between states when its content cannot be fetched. An entry under an
 * ordinary key is first refiled under a flagged one; an entry already flagged is judged by its
 * marker's age, and once that is old enough a local file may replace it. Separately, flagged
 * entries whose bytes are held here go back under fresh keys. Both repairs publish the content
 * before they touch the manifest, so a failed publish leaves the entry as it was. Manifest edits
 * and the lists of flags made and dropped gather in the shared pass state.
 */
#include "sync/unfetchable_content.h"

#include <cstdio>
#include <limits>
#include <unordered_set>

#include "local/local_files.h"
#include "paths/vault_paths.h"
#include "records/uuid.h"
#include "scan/content_hash.h"
#include "store/content_transfers.h"
#include "store/object_requests.h"
#include "sync/bucket_cleanup.h"
#include "sync/content_publish.h"

namespace vault_sync {

std::unordered_map<std::string, std::string> local_sources_of_missing_content(
    std::span<const ManifestEntryRef> remote, const std::vector<LocalFileEntry>& local_files) {
  std::unordered_map<std::string, std::string> sources;
  // Views into the hashes of the entries behind `remote`, which must outlive this call; the
  // returned map owns its strings.
  std::unordered_set<std::string_view> missing;
  for (const auto& [key, entry] : remote)
    if (is_unfetchable_key(*key)) missing.insert(entry->content_hash);
  if (missing.empty()) return sources;
  // When several files hold the same missing content, the first in `local_files` order becomes its
  // source.
  for (const LocalFileEntry& file : local_files)
    if (missing.contains(file.hash)) sources.try_emplace(file.hash, slash_form(std::string_view(file.path)));
  return sources;
}

std::chrono::seconds lost_content_age(const R2Store& store) { return gc_minimum_content_age(store); }

namespace {

// Stops at the largest value: 4 becomes 5, but 4294967295 stays, where adding one would wrap to 0
// and make the newest version look oldest.
std::uint32_t next_version(std::uint32_t version) {
  return version == std::numeric_limits<std::uint32_t>::max() ? version : version + 1;
}

// Whether the flagged entry under `key` has been missing long enough to count as lost, by the age of its marker.
// A flag without a marker (made before markers were, or by another client) gets one now, and its time starts.
Result<bool> has_been_missing_long(const PassState& state, const std::string& key) {
  const std::string marker_key = missing_marker_key(key);
  auto marker = head_object_with_age(state.engine.store, marker_key);
  if (!marker) return std::move(marker).error();
  if (!marker->has_value()) {
    if (auto made = put_object(state.engine.store, marker_key, {}); !made) return std::move(made).error();
    return false;
  }
  // A marker whose age is unknown does not count as lost; an age exactly equal to the limit does.
  return (*marker)->age && *(*marker)->age >= lost_content_age(state.engine.store);
}

// The file at `vault_path` here goes into the bucket in place of the lost entry under `key`. False when there is no
// file there (nothing is done).
Result<bool> replace_with_local_file(PassState& state, const std::string& key, const std::string& vault_path) {
  auto read = state.read_vault_file(vault_path);
  if (!read) return std::move(read).error();
  if (!read->has_value()) return false;
  const std::string& bytes = **read;
  // Hashed from the bytes just read, not taken from the scan, so the new entry names exactly what
  // is published.
  const std::string hash = content_hash(bytes);
  if (auto published = publish_content(state, bytes, hash); !published) return std::move(published).error();
  // The scan's cache entry may not match what was read: the next scan hashes the file again.
  state.local_changed_paths.push_back(vault_path);
  auto lost = state.drop_entry(key);
  state.flags_dropped.push_back(key);
  state.mark(vault_path);
  // The lost entry's own path can differ from `vault_path`, as when a download's destination was
  // moved aside, so both are marked.
  if (lost) state.mark(lost->path);
  // A lost entry at version 7 is followed by version 8 in the same zone; with no entry left to
  // drop, the zone comes from the path and the version starts at 1.
  state.file_entry(new_uuid_v4(), ManifestEntry{vault_path, lost ? lost->zone : zone_for_path(vault_path), hash,
                                                UtcTime::now(), state.device_id, lost ? next_version(lost->version) : 1});
  std::fprintf(stderr, "[sync] the content of %s is lost from the bucket: this device's file goes in its place\n",
               vault_path.c_str());
  return true;
}

}  // namespace

Result<void> settle_unfetchable(PassState& state, const std::string& key, const std::string& vault_path,
                                const std::string& content_hash) {
  const std::string object = content_object_key(content_hash) + " (path: " + vault_path + ")";
  // First sighting: only the key changes here, and the age check waits for a later call that finds
  // the entry flagged.
  if (!is_unfetchable_key(key)) {
    if (auto entry = state.drop_entry(key)) {
      const std::string flagged = std::string(kUnfetchableKeyPrefix) + new_uuid_v4();
      state.mark(entry->path);
      state.file_entry(flagged, std::move(*entry));
      state.flags_made.push_back(flagged);
    }
    state.report_held(vault_path, SyncError::not_found(object));
    return {};
  }
  auto lost = has_been_missing_long(state, key);
  if (!lost) return std::move(lost).error();
  if (!*lost) {
    state.report_held(vault_path, SyncError::not_found(object));
    return {};
  }
  auto replaced = replace_with_local_file(state, key, vault_path);
  if (!replaced) return std::move(replaced).error();
  if (!*replaced) state.report_held(vault_path, SyncError::not_found(std::string(kLostContentText) + ": " + object));
  return {};
}

Result<void> restore_missing_content(PassState& state) {
  if (state.missing_content_sources.empty()) return {};
  // Keys are collected first because the loop below drops and files entries in the same map, which
  // must not change while it is being walked.
  std::vector<std::string> flagged;
  for (const auto& [key, entry] : state.new_manifest.files)
    if (is_unfetchable_key(key) && state.missing_content_sources.contains(entry.content_hash)) flagged.push_back(key);
  std::unordered_set<std::string> stored;
  for (const std::string& key : flagged) {
    const auto found = state.new_manifest.files.find(key);
    if (found == state.new_manifest.files.end()) continue;
    // A copy, since dropping the entry below would leave a reference into it dangling.
    const std::string hash = found->second.content_hash;
    // Three flagged entries sharing one hash cost one read and one publish, yet each is refiled.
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
    state.flags_dropped.push_back(key);
    state.mark(entry->path);
    state.file_entry(new_uuid_v4(), std::move(*entry));
  }
  return {};
}

}  // namespace vault_sync
