#pragma once
// The commit of a pass: records the pass's note merges (when it made any), writes the changed manifest shards by
// compare-and-swap, then applies the staged vault changes, saves the hash cache, the sync state (new base, fresh
// shard etags, time) and the emptied change journal, drops the merge record, and finally deletes the objects the
// pass left without use.

#include "records/result.h"
#include "state/state_files.h"
#include "state/local_changes.h"
#include "sync/pass_state.h"

namespace vault_sync {

// Shards are written once each, with the etag read at the opening as precondition (none: create only). A lost
// race is SyncError::ConcurrentModification; the shards written before it stay written and no vault file
// changes. Other failures end the commit where they occur (SyncError::Store "HTTP <status>: PUT-CAS /<key>",
// SyncError::Io of the merge record, a staged write or a state save, the final HEAD's error); nothing done before
// is undone.
Result<void> commit_pass(PassState& state, FileHashCache& hash_cache, SyncState& sync_state,
                         ChangeJournal& journal);

}  // namespace vault_sync
