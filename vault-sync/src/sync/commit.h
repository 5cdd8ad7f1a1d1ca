#pragma once
// The commit of a pass: records the pass's note merges (when it made any), writes the changed manifest shards by
// compare-and-swap, then applies the staged vault changes, saves the hash cache, the sync state (new base, the
// shard etags the pass read at its opening with those its own writes were answered, time) and the emptied change
// journal, drops the merge record, and finally stores the markers of the entries it flagged as missing their content
// and deletes the objects the pass left without use. No etag is taken
// from the bucket after the writes: one read then could name another device's commit that this pass never read.

#include "records/result.h"
#include "state/state_files.h"
#include "sync/pass_state.h"

namespace vault_sync {

// Shards are written once each, with the etag read at the opening as precondition (none: create only). A lost
// race is SyncError::ConcurrentModification; the shards written before it stay written and no vault file
// changes. Other failures end the commit where they occur (SyncError::Store "HTTP <status>: PUT-CAS /<key>",
// SyncError::Io of the merge record, a staged write or a state save); nothing done before is undone. A staged
// change whose file is no longer as the scan found it is not made: its path keeps its base entry (a merged note
// gets one naming the text its merge read) and counts in the result's `saved_during_pass`.
Result<void> commit_pass(PassState& state, FileHashCache& hash_cache, SyncState& sync_state,
                         ChangeJournal& journal);

}  // namespace vault_sync
