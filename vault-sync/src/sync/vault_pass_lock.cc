#include "sync/vault_pass_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "local/folder_below.h"
#include "state/sync_files.h"
#include "sync/sync_engine.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

// How often a waiting pass looks whether the lock is free (and whether it is to stop).
constexpr std::chrono::milliseconds kRetryEvery{100};

SyncError io_error(int err, const fs::path& path, const std::string& text = {}) {
  const std::error_code code(err, std::generic_category());
  return SyncError::io(code, (text.empty() ? code.message() : text) + " (path: " + path.string() + ")");
}

// The lock file, open (created when missing), reached from the vault folder without following a link.
Result<UniqueFd> open_lock_file(const fs::path& vault) {
  std::error_code made;
  fs::create_directories(vault, made);
  if (made) return io_error(made.value(), vault);
  UniqueFd root(::open(vault.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) return io_error(errno, vault);
  const fs::path folder_path = vault / kAppFolder;
  auto folder = open_folder_below(root.get(), std::string(kAppFolder), true);
  if (!folder) {
    const int err = folder.error().value();
    if (err == ELOOP) return io_error(err, folder_path, kAppFolderIsLinkText);
    if (err == ENOTDIR || err == EEXIST) return io_error(ENOTDIR, folder_path, kAppFolderIsFileText);
    return io_error(err, folder_path);
  }
  const fs::path path = vault / kPassLockFile;
  const std::string name(kPassLockFile.substr(kAppFolder.size() + 1));
  UniqueFd file(::openat(folder->get(), name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.valid()) {
    const int err = errno;
    if (err == ELOOP) return io_error(err, path, kLockFileIsLinkText);
    if (err == EISDIR) return io_error(err, path, kLockFileIsFolderText);
    return io_error(err, path);
  }
  return file;
}

// Whether the lock on `file` was taken; false while another holds it.
Result<bool> take(int file, const fs::path& vault) {
  while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) return io_error(errno, vault / kPassLockFile);
  }
  return true;
}

}  // namespace

Result<std::optional<VaultPassLock>> VaultPassLock::try_acquire(const fs::path& vault) {
  auto file = open_lock_file(vault);
  if (!file) return std::move(file).error();
  auto taken = take(file->get(), vault);
  if (!taken) return std::move(taken).error();
  if (!*taken) return std::optional<VaultPassLock>();
  return std::optional<VaultPassLock>(VaultPassLock(std::move(*file)));
}

Result<VaultPassLock> VaultPassLock::acquire(const fs::path& vault, const CancelSignal& stop,
                                             const WaitObserver& observe) {
  auto file = open_lock_file(vault);
  if (!file) return std::move(file).error();
  for (bool told = false;; told = true) {
    auto taken = take(file->get(), vault);
    if (!taken) return std::move(taken).error();
    if (*taken) {
      if (told && observe) observe(false);
      return VaultPassLock(std::move(*file));
    }
    if (!told) {
      std::fprintf(stderr, "[sync] waiting for another pass on this vault to end: %s\n", vault.string().c_str());
      if (observe) observe(true);
    }
    if (!stop.wait_for(kRetryEvery)) return SyncError::store(kPassCancelledText);
  }
}

}  // namespace vault_sync
