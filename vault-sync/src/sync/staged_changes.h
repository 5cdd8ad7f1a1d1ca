#pragma once
// Applies a pass's staged vault changes without ever leaving the vault folder: folders on the way are created as
// needed, a folder link is followed only when it leads to a place inside the vault, and every write goes to a
// temporary file in the target's folder that is then renamed over the target, so a crash never leaves a
// half-written file that a later pass would upload.

#include <filesystem>
#include <vector>

#include "records/result.h"
#include "sync/pass_state.h"

namespace vault_sync {

// Writes every staged file in order, then removes every staged path in order. The first failing write ends the
// call with SyncError::Io "<system text> (path: <path>)" (later writes and all removals are not made); a write
// whose folder would lie outside the vault fails the same way. Removal failures are ignored; a removal never
// follows a link out of the vault. Precondition: every path lies below `vault`.
// Writes whose content lies in `spool` are placed from it by a rename.
Result<void> apply_staged_changes(const std::filesystem::path& vault, const std::vector<StagedWrite>& writes,
                                  const std::vector<std::filesystem::path>& removals, WriteSpool* spool = nullptr);

}  // namespace vault_sync
