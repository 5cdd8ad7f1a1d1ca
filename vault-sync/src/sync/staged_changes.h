#pragma once
// Applies a pass's staged vault changes through the vault writer (`VaultWriter`): never outside the vault folder and
// never through a symbolic link; each file replaced by a rename, keeping the permission bits of the file it
// replaces. A change that carries what the pass's scan found there is made only while the file is still so: a save
// that came after the scan is left as it is, for the next pass to see.

#include <filesystem>
#include <string>
#include <vector>

#include "records/result.h"
#include "sync/pass_state.h"

namespace vault_sync {

// A staged write that could not be made because a file stands where one of its folders goes (made one since the
// pass looked, or written by the pass itself): its "/" vault path and what the user is told
// (`held_write_error`).
struct BlockedWrite {
  std::string path;
  SyncError why;
};

// What applying staged changes did not do, each list in staging order.
struct UnappliedChanges {
  // "/" vault paths whose write or removal was not made because the file is no longer as `expected` says.
  std::vector<std::string> changed_since_scan;
  std::vector<BlockedWrite> blocked;
};

// Writes every staged file in order, then removes every staged path in order; only the removals that clear a write's
// way (a file where its folder goes, or a file in a folder where it goes) are made first, and a folder they leave
// holding nothing but empty folders goes with them. A write whose folder is a file is
// passed over (`blocked`). Any other failing write ends the call with SyncError::Io "<system text> (path: <path>)"
// (later writes and all removals are not made); a write whose way holds a symbolic link fails the same way.
// Removal failures are ignored; a removal never follows a link. Writes whose content lies in `spool` are placed from
// it by a rename. Precondition: every path lies below `vault`.
Result<UnappliedChanges> apply_staged_changes(const std::filesystem::path& vault, const std::vector<StagedWrite>& writes,
                                              const std::vector<StagedRemoval>& removals, WriteSpool* spool = nullptr);

}  // namespace vault_sync
