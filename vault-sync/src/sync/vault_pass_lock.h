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
#include <functional>
#include <optional>

#include "local/unique_fd.h"
#include "records/result.h"
#include "store/cancel_signal.h"

namespace vault_sync {

// What is wrong where the lock goes, and what the user can do (each followed by " (path: <path>)").
inline constexpr const char* kAppFolderIsLinkText =
    "the vault's .velmora folder is a symbolic link, which sync never writes through: remove the link and put the "
    "folder it leads to in its place";
inline constexpr const char* kAppFolderIsFileText =
    "a file stands where the vault's .velmora folder goes: move the file away and sync again";
inline constexpr const char* kLockFileIsLinkText =
    "the sync lock file is a symbolic link, which sync never writes through: remove the link and sync again";
inline constexpr const char* kLockFileIsFolderText =
    "a folder stands where the sync lock file goes: remove that folder and sync again";

class VaultPassLock {
 public:
  // How the caller of a pass learns that it waits for another process's pass on the vault: called with true when
  // the wait begins, and with false once the lock is taken after a wait (never when the lock was free at once, nor
  // when the wait ends otherwise). Called on the waiting thread.
  using WaitObserver = std::function<void(bool waiting)>;

  // Takes the lock of `vault`, creating its ".velmora" folder (and the vault's) and the lock file when missing;
  // while another pass holds it, waits (with one line on standard error, and `observe` told) until it is free.
  // `stop` is looked at while waiting: once it is cancelled the wait ends with SyncError::Store kPassCancelledText.
  // Neither the folder nor the file is ever opened through a symbolic link. Failure, SyncError::Io naming the path:
  // kAppFolderIsLinkText (".velmora" is a link, kind ELOOP), kAppFolderIsFileText (ENOTDIR), kLockFileIsLinkText
  // (ELOOP), kLockFileIsFolderText (EISDIR), or "<system text> (path: <path>)".
  static Result<VaultPassLock> acquire(const std::filesystem::path& vault, const CancelSignal& stop,
                                       const WaitObserver& observe = {});

  // Takes the lock only when it is free at once: none while another pass holds it. Failures as for `acquire`.
  static Result<std::optional<VaultPassLock>> try_acquire(const std::filesystem::path& vault);

 private:
  explicit VaultPassLock(UniqueFd file) : file_(std::move(file)) {}
  UniqueFd file_;
};

}  // namespace vault_sync
