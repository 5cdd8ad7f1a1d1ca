/*
 * Decides whether a pass would find work in two stages: the saved etags against the bucket's, then
 * a vault scan against the last synced manifest. One loaded sync state supplies both the etags and
 * that manifest, and differing etags return before any file is scanned.
 */
#include "sync/pending_changes.h"

#include "manifest/remote_manifest.h"
#include "paths/vault_paths.h"
#include "scan/local_scan.h"
#include "state/state_files.h"
#include "sync/held_paths.h"
#include "sync/local_work.h"

namespace vault_sync {

Result<bool> has_pending_changes(const SyncEngine& engine) {
  auto sync_state = load_sync_state(engine.vault);
  if (!sync_state) return std::move(sync_state).error();
  auto etags = head_manifest_shards(engine.store);
  if (!etags) return std::move(etags).error();
  if (*etags != sync_state->shard_etags) return true;

  auto hash_cache = load_hash_cache(engine.vault);
  if (!hash_cache) return std::move(hash_cache).error();
  auto scanned = scan_local_files(engine.vault, *hash_cache);
  if (!scanned) return std::move(scanned).error();
  std::vector<LocalFileEntry> local_files = std::move(scanned->files);
  Manifest base = sync_state->last_synced_manifest;
  // Both sides are narrowed alike: with only the files filtered, base paths outside the scope
  // would look deleted.
  if (engine.sync_scope) {
    local_files = keep_listed_entries(std::move(local_files), *engine.sync_scope);
    retain_listed_paths(base, *engine.sync_scope);
  }
  if (!hash_cache->touched.empty()) return true;
  // A failed pass may already have saved an edit's new hash, leaving `touched` empty; comparing
  // with the base still finds that edit.
  if (!unsynced_local_paths(local_files, base).empty()) return true;
  // What the scan cannot read is not missing: a pass keeps its last synced state (and says so; the check is quiet).
  HeldPaths unreadable;
  for (const UnreadablePath& item : scanned->unreadable) unreadable.hold(item.path);
  for (const UnreadablePath& item : scanned->unsyncable) unreadable.hold(item.path);
  return base_path_missing_locally(unreadable.without(without_unscanned_files(base)), local_files);
}

}  // namespace vault_sync
