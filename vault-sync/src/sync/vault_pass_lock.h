#pragma once
// One sync pass per vault at a time, across every process on this machine (a second instance of the program on the
// same vault included): a pass holds an exclusive lock on the vault's ".velmora/sync-pass.lock" for its whole run.
// The lock is the system's (flock), bound to the open file, so it goes with the pass: when the holder is destroyed,
// and when its process ends in any way, a crash or a kill included. A lock never outlives its pass, and whatever a
// pass finds of another pass's (its spool files) belongs to one that no longer runs. Within one process the sync
// lock already keeps passes apart; two holders in one process exclude each other too.
//
// Move-only; one owner at a time. Blocking calls.

#include <filesystem>
#include <optional>

#include "local/unique_fd.h"
#include "records/result.h"
#include "store/cancel_signal.h"

namespace vault_sync {

class VaultPassLock {
 public:
  // Takes the lock of `vault`, creating its ".velmora" folder (and the vault's) and the lock file when missing;
  // while another pass holds it, waits (with one line on standard error) until it is free. `stop` is looked at
  // while waiting: once it is cancelled the wait ends with SyncError::Store kPassCancelledText. Failure:
  // SyncError::Io "<system text> (path: <path>)" of the folder or the file (the file is never opened through a
  // symbolic link).
  static Result<VaultPassLock> acquire(const std::filesystem::path& vault, const CancelSignal& stop);

  // Takes the lock only when it is free at once: none while another pass holds it. Failures as for `acquire`.
  static Result<std::optional<VaultPassLock>> try_acquire(const std::filesystem::path& vault);

 private:
  explicit VaultPassLock(UniqueFd file) : file_(std::move(file)) {}
  UniqueFd file_;
};

}  // namespace vault_sync
