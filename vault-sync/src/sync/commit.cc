#include "sync/commit.h"

#include <cstdio>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "manifest/shard_index.h"
#include "records/uuid.h"
#include "store/object_requests.h"
#include "sync/missing_content_keys.h"
#include "sync/staged_changes.h"

namespace vault_sync {
namespace {

// The changed shards in the order they are written: the destination of every entry moved between shards before
// its source (so an interrupted commit never drops the entry), otherwise in ascending number. Moves in a cycle
// cannot all be ordered; the rest of the cycle follows in ascending number.
std::vector<unsigned> write_order(const PassState& state) {
  std::vector<unsigned> order;
  std::set<unsigned> pending = state.changed_shards;
  while (!pending.empty()) {
    unsigned next = *pending.begin();
    for (unsigned shard : pending) {
      bool waits = false;
      for (const auto& [from, to] : state.shard_moves)
        if (from == shard && to != shard && pending.contains(to)) waits = true;
      if (!waits) {
        next = shard;
        break;
      }
    }
    order.push_back(next);
    pending.erase(next);
  }
  return order;
}

// Writes the changed shards and returns the etags this pass knows its own reads and writes by: the opening's, with
// each shard it wrote at the etag its write answered. A shard another device wrote since the opening keeps the
// older etag, so the next change check sees that write and no pass takes it for read.
Result<ShardEtagMap> write_changed_shards(const PassState& state) {
  ShardEtagMap known = state.opening_etags;
  for (unsigned shard : write_order(state)) {
    auto body = encode_manifest_shard(state.new_manifest, shard, state.engine.master_key);
    if (!body) return std::move(body).error();
    const std::string key = manifest_shard_key(shard);
    const auto etag = state.opening_etags.find(key);
    auto written = put_object_cas(state.engine.store, key, *body,
                                  etag == state.opening_etags.end() ? std::string_view() : etag->second);
    if (!written) return std::move(written).error();
    if (!written->has_value()) return SyncError::concurrent_modification();
    known[key] = std::move(**written);
  }
  return known;
}

// A map key of an older client may name an object of its own; such keys never lie under the prefixes of the
// content objects and the shards, which are not the entry's to delete, nor are they the keys this system files
// entries with missing content under.
bool may_hold_entry_object(const std::string& key) {
  return !key.starts_with("content/") && !key.starts_with("manifests/") && !is_unfetchable_key(key);
}

// The objects the pass left without use, judged against the manifest as written: replaced entries' own objects
// and content that no entry names any more. Only the candidates are looked up, in one walk over the manifest.
std::vector<std::string> unneeded_objects(const PassState& state) {
  std::unordered_set<std::string_view> candidate_keys, candidate_hashes;
  for (const std::string& key : state.replaced_entry_objects)
    if (may_hold_entry_object(key)) candidate_keys.insert(key);
  for (const std::string& hash : state.released_content_hashes) candidate_hashes.insert(hash);
  if (candidate_keys.empty() && candidate_hashes.empty() && state.flags_dropped.empty()) return {};
  for (const auto& [key, entry] : state.new_manifest.files) {
    candidate_keys.erase(key);
    candidate_hashes.erase(entry.content_hash);
  }
  std::vector<std::string> objects;
  std::unordered_set<std::string> listed;
  for (const std::string& key : state.replaced_entry_objects)
    if (candidate_keys.contains(key) && listed.insert(key).second) objects.push_back(key);
  for (const std::string& hash : state.released_content_hashes)
    if (candidate_hashes.contains(hash) && listed.insert("content/" + hash).second) objects.push_back("content/" + hash);
  // The markers of entries with missing content that left the manifest.
  for (const std::string& key : state.flags_dropped)
    if (!state.new_manifest.files.contains(key)) objects.push_back(missing_marker_key(key));
  return objects;
}

// The markers of the entries this pass flagged that the manifest as written names: from when they are stored, their
// age tells how long the content has been missing.
std::vector<std::string> markers_to_store(const PassState& state) {
  std::vector<std::string> markers;
  for (const std::string& key : state.flags_made)
    if (state.new_manifest.files.contains(key)) markers.push_back(missing_marker_key(key));
  return markers;
}

Result<void> store_markers(const PassState& state, const std::vector<std::string>& markers) {
  for (const std::string& key : markers)
    if (auto made = put_object(state.engine.store, key, {}); !made) return made;
  return {};
}

Result<void> delete_objects(const PassState& state, const std::vector<std::string>& objects) {
  for (const std::string& key : objects)
    if (auto deleted = delete_object(state.engine.store, key); !deleted) return deleted;
  return {};
}

}  // namespace

Result<void> commit_pass(PassState& state, FileHashCache& hash_cache, SyncState& sync_state,
                         ChangeJournal& journal) {
  // On disk before any shard names a merged note, so that a pass after a commit cut short knows that note as its
  // own result.
  if (state.merged_notes)
    if (auto saved = save_pending_merges(state.pending_merges, state.engine.vault); !saved) return saved;
  auto shard_etags = write_changed_shards(state);
  if (!shard_etags) return std::move(shard_etags).error();
  auto left = apply_staged_changes(state.engine.vault, state.staged_writes, state.staged_removals, &state.spool);
  if (!left) return std::move(left).error();
  // A file saved after the scan keeps its base entry: the next pass sees the save as a local change against what
  // this pass committed, and merges the two or keeps both.
  for (std::string& path : left->changed_since_scan) {
    std::fprintf(stderr, "[sync] leaving a file saved during the pass for the next pass: %s\n", path.c_str());
    state.held.hold(std::move(path));
  }
  state.result.saved_during_pass = left->changed_since_scan.size();
  // A file where a written file's folder goes holds that file's path, as it would have held it before.
  for (const BlockedWrite& blocked : left->blocked) state.report_held(blocked.path, blocked.why);

  for (const std::string& path : state.local_changed_paths) hash_cache_remove(hash_cache, path);
  if (auto saved = save_hash_cache(hash_cache, state.engine.vault); !saved) return saved;

  // A merged note left unwritten is based on the text the merge read, so that the next pass merges the later save
  // into the merge instead of setting both against the old base again. Where the merge was written, that text is
  // of no further use: stored by this pass, it goes with the other objects the pass left without use.
  std::unordered_set<std::string_view> kept_texts;
  for (const auto& [path, from] : state.merged_from) {
    if (!state.held.holds(path)) continue;
    std::erase_if(state.base_manifest.files, [&](const auto& item) { return item.second.path == path; });
    state.base_manifest.files.emplace(new_uuid_v4(), from.entry);
    kept_texts.insert(from.entry.content_hash);
  }
  for (const auto& [path, from] : state.merged_from)
    if (from.stored && !kept_texts.contains(from.entry.content_hash))
      state.released_content_hashes.push_back(from.entry.content_hash);

  // The manifest as written becomes the new base (moved, not copied); what it made unneeded, and the markers it
  // needs, are settled first.
  const std::vector<std::string> unneeded = unneeded_objects(state);
  const std::vector<std::string> markers = markers_to_store(state);
  sync_state.last_synced_manifest = state.held.keep_base(std::move(state.new_manifest), state.base_manifest);
  state.base_manifest = Manifest{};
  sync_state.shard_etags = std::move(*shard_etags);
  sync_state.last_sync_time = UtcTime::now();
  if (auto saved = save_sync_state(state.engine.vault, sync_state); !saved) return saved;

  journal.changed.clear();
  if (auto saved = save_change_journal(journal, state.engine.vault); !saved) return saved;

  // Every recorded merge is now the local note and the new base. A record that cannot be removed is harmless (it
  // matches only a remote note that is this device's own merge) and goes with the next completed pass.
  if (!state.pending_merges.merges.empty()) (void)clear_pending_merges(state.engine.vault);

  // A marker that could not be stored is made by the next pass that finds it missing.
  if (auto stored = store_markers(state, markers); !stored) return stored;
  return delete_objects(state, unneeded);
}

}  // namespace vault_sync
