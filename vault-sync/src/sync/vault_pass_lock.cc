#include "sync/vault_pass_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "state/sync_files.h"
#include "sync/sync_engine.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

// How often a waiting pass looks whether the lock is free (and whether it is to stop).
constexpr std::chrono::milliseconds kRetryEvery{100};

SyncError io_error(int err, const fs::path& path) {
  const std::error_code code(err, std::generic_category());
  return SyncError::io(code, code.message() + " (path: " + path.string() + ")");
}

// The lock file, open (created when missing).
Result<UniqueFd> open_lock_file(const fs::path& vault) {
  const fs::path folder = vault / kAppFolder;
  std::error_code made;
  fs::create_directories(folder, made);
  if (made) return io_error(made.value(), folder);
  const fs::path path = vault / kPassLockFile;
  UniqueFd file(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.valid()) return io_error(errno, path);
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

Result<VaultPassLock> VaultPassLock::acquire(const fs::path& vault, const CancelSignal& stop) {
  auto file = open_lock_file(vault);
  if (!file) return std::move(file).error();
  for (bool told = false;; told = true) {
    auto taken = take(file->get(), vault);
    if (!taken) return std::move(taken).error();
    if (*taken) return VaultPassLock(std::move(*file));
    if (!told)
      std::fprintf(stderr, "[sync] waiting for another pass on this vault to end: %s\n", vault.string().c_str());
    if (!stop.wait_for(kRetryEvery)) return SyncError::store(kPassCancelledText);
  }
}

}  // namespace vault_sync
