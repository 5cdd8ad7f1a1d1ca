#pragma once
// The background poller's cheap question between passes: has anything changed, in the bucket or in the vault,
// since the last completed pass? It reads and never writes, and answers "changed" exactly when a pass would not
// take its early exit, except that the bucket side compares the shards' etags instead of reading the shards.
//
// Thread-safety: reads the vault's state files and scans it; the caller holds the sync lock, as for a pass.

#include "records/result.h"
#include "sync/sync_engine.h"

namespace vault_sync {

// In this order, stopping at the first step that decides:
//  1. the sync state (`.velmora/sync-state.json`);
//  2. the etags of the eight shards (HEAD requests): changed when they differ from the sync state's `shard_etags`
//     (another shard set, or another etag text for one shard);
//  3. a scan of the vault over the saved hash cache: changed when it had to hash a file again (new or touched since
//     the cache saw it), when a file is not recorded as it is now by the last synced manifest, or when a file that
//     manifest lists is gone (what the scan cannot read, or cannot sync for its depth, counts as neither).
// True for changed, false for unchanged. Failure: the first SyncError of a state file, a HEAD or the scan. Nothing
// is saved: neither the hash cache's new hashes nor the sync state. The manifest itself is not read.
Result<bool> has_pending_changes(const SyncEngine& engine);

}  // namespace vault_sync
