#pragma once
// The conflict phase of a pass: settles every path that changed on both sides (or changed on one side and was
// deleted on the other) without asking anyone. A file deleted on one side comes back from the side that changed
// it; for a file on both sides the day plan ".velmora/today.json" goes to the later "date", the interface's other
// ".velmora/" JSON files (and other ".velmora/" files added on both sides) to the remote side, markdown notes are
// merged three-way, and any other file keeps both versions: the remote one as a conflict copy beside the local.
// Both sides holding the same content is no conflict. Like the transfers, it writes content objects at once and
// leaves manifest edits and vault writes to the commit.

#include <vector>

#include "records/result.h"
#include "sync/diff.h"
#include "sync/pass_state.h"

namespace vault_sync {

// Failures end the phase: an unsafe path (SyncError::Manifest "unsafe path in remote manifest: ..."), a local
// file that cannot be read (SyncError::Io), a failed fetch other than not-found, HEAD or PUT (SyncError::Store),
// sealing or opening (SyncError::Crypto). A note whose merge base cannot be read gets a conflict copy instead. A
// local file that went away since the scan is no failure: its conflict is left unsettled and its path held, so
// the next pass settles it from what it finds then.
Result<void> settle_conflicts(PassState& state, const std::vector<ConflictEntry>& conflicts);

// Is `path` a markdown note: its extension is exactly "md" or "markdown"?
bool is_markdown_path(const std::string& path);

}  // namespace vault_sync
