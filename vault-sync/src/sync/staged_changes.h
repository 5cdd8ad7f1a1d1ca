#pragma once
// Applies a pass's staged vault changes through the vault writer (`VaultWriter`): never outside the vault folder and
// never through a symbolic link; each file replaced by a rename, keeping the permission bits of the file it
// replaces.

#include <filesystem>
#include <vector>

#include "records/result.h"
#include "sync/pass_state.h"

namespace vault_sync {

// Writes every staged file in order, then removes every staged path in order. The first failing write ends the
// call with SyncError::Io "<system text> (path: <path>)" (later writes and all removals are not made); a write
// whose way holds a symbolic link fails the same way. Removal failures are ignored; a removal never follows a
// link. Precondition: every path lies below `vault`.
// Writes whose content lies in `spool` are placed from it by a rename.
Result<void> apply_staged_changes(const std::filesystem::path& vault, const std::vector<StagedWrite>& writes,
                                  const std::vector<std::filesystem::path>& removals, WriteSpool* spool = nullptr);

}  // namespace vault_sync
