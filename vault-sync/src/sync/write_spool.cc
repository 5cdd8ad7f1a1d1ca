#include "sync/write_spool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "local/own_temporaries.h"
#include "scan/local_scan.h"

namespace vault_sync {
namespace {

// Spool files are temporaries of the program's own (`own_temporary_name`) named after this target.
constexpr std::string_view kSpoolName = "sync-staged";
constexpr std::string_view kPrefix = ".sync-staged.velmora-";
// The start of the spool files' names of earlier versions.
constexpr std::string_view kEarlierPrefix = ".sync-staged.tmp-";

std::string spool_file_name() { return own_temporary_name(kSpoolName); }

// Whether `name`, directly inside `.velmora`, is a spool file's, of this version or an earlier one: only in a form
// the scan never lists. Any other name there is a vault file, one a peer may have put there, and removing it would
// have the next pass take it for deleted here.
bool is_spool_file_name(std::string_view name) {
  if (!name.starts_with(kPrefix) && !name.starts_with(kEarlierPrefix)) return false;
  return is_own_temporary_path(std::string(kAppFolder) + "/" + std::string(name));
}

SyncError io_error(int err, const std::filesystem::path& path) {
  const std::error_code code(err, std::generic_category());
  return SyncError::io(code, code.message() + " (path: " + path.string() + ")");
}

}  // namespace

WriteSpool::WriteSpool(std::filesystem::path vault, const VaultPassLock&, std::uint64_t reserve)
    : vault_(std::move(vault)), reserve_(reserve) {
  folder_ = open_folder();
  if (folder_ < 0) return;
  // Spool files of a pass that never ended (the process died) are of no use to anyone: the pass lock held here
  // means no other pass runs.
  remove_spool_files();
}

WriteSpool::~WriteSpool() {
  if (folder_ < 0) return;
  // What the commit did not place: only this spool made spool files since it began, under the pass lock its owner
  // still holds. Sweeping the folder instead of keeping every name it gave out saves a vault's first download some
  // hundred bytes a file.
  remove_spool_files();
  ::close(folder_);
}

void WriteSpool::remove_spool_files() const {
  const int listing = ::dup(folder_);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  // The copy shares the folder's reading position, which an earlier sweep left at the end.
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (is_spool_file_name(name)) ::unlinkat(folder_, entry->d_name, 0);
  }
  ::closedir(dir);
}

int WriteSpool::open_folder() const {
  const int vault = ::open(vault_.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  if (vault < 0) return -1;
  const std::string name(kAppFolder);
  const int folder = ::openat(vault, name.c_str(), O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  ::close(vault);
  return folder;
}

Result<std::uint64_t> WriteSpool::room() const {
  struct statvfs disk;
  if (::fstatvfs(folder_, &disk) != 0) return io_error(errno, folder_path());
  const std::uint64_t free = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
  return free > reserve_ ? free - reserve_ : 0;
}

Result<void> WriteSpool::claim(std::uint64_t bytes) {
  std::lock_guard lock(room_mutex_);
  if (bytes <= allowance_) {
    allowance_ -= bytes;
    return {};
  }
  auto now = room();
  if (!now) return std::move(now).error();
  if (bytes > *now) {
    allowance_ = 0;
    const std::error_code code(ENOSPC, std::generic_category());
    return SyncError::io(code, std::string(kSpoolFullText) + " " + std::to_string(reserve_ / (1024 * 1024)) +
                                   " MiB free (path: " + folder_path().string() + ")");
  }
  allowance_ = std::min(*now - bytes, kRoomRecheckBytes);
  return {};
}

Result<std::optional<std::string>> WriteSpool::put(std::span<const std::uint8_t> bytes, std::optional<mode_t> mode) {
  return put_from([&](const ByteSink& sink) { return sink(bytes); }, mode);
}

Result<std::optional<std::string>> WriteSpool::put_from(const std::function<Result<void>(const ByteSink&)>& produce,
                                                        std::optional<mode_t> mode) {
  if (folder_ < 0) return std::optional<std::string>();
  std::string name;
  UniqueFd out;
  for (int attempt = 0; attempt < 8 && !out.valid(); ++attempt) {
    name = spool_file_name();
    out = UniqueFd(::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid() && errno != EEXIST) break;
  }
  const std::filesystem::path shown = folder_path() / name;
  if (!out.valid()) return io_error(errno, shown);
  const auto drop = [&](SyncError error) {
    out.reset();
    ::unlinkat(folder_, name.c_str(), 0);
    return Result<std::optional<std::string>>(std::move(error));
  };
  const ByteSink sink = [&](std::span<const std::uint8_t> bytes) -> Result<void> {
    if (auto claimed = claim(bytes.size()); !claimed) return claimed;
    while (!bytes.empty()) {
      const ssize_t n = ::write(out.get(), bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return io_error(errno, shown);
      }
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
  };
  if (auto produced = produce(sink); !produced) return drop(std::move(produced).error());
  if (mode && (::fchmod(out.get(), *mode) != 0 || ::fsync(out.get()) != 0)) return drop(io_error(errno, shown));
  if (out.reset() != 0) return drop(io_error(errno, shown));
  return std::optional<std::string>(name);
}

Result<std::optional<UniqueFd>> WriteSpool::scratch_file() {
  if (folder_ < 0) return std::optional<UniqueFd>();
  UniqueFd file(::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (file.valid()) return std::optional<UniqueFd>(std::move(file));
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return io_error(errno, folder_path());
  // A file system without unnamed files: a named one, its name removed at once (a crash in between leaves a
  // spool file, which the next spool removes).
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string name = spool_file_name();
    file = UniqueFd(::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.valid()) {
      ::unlinkat(folder_, name.c_str(), 0);
      return std::optional<UniqueFd>(std::move(file));
    }
    if (errno != EEXIST) break;
  }
  return io_error(errno, folder_path());
}

Result<bool> WriteSpool::place(const std::string& name, const VaultFileTarget& target,
                               const std::filesystem::path& shown, const ExpectedFile* expected,
                               std::optional<mode_t> flushed_with) {
  if (folder_ < 0) return io_error(EBADF, shown);
  // The new content must be on disk, with its final mode, before the name points at it.
  if (flushed_with != target.mode) {
    UniqueFd file(::openat(folder_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid()) return io_error(errno, shown);
    if (::fchmod(file.get(), target.mode) != 0 || ::fsync(file.get()) != 0) return io_error(errno, shown);
  }
  if (expected != nullptr) {
    auto placed = rename_if_as_expected(folder_, name, target.folder.get(), target.name, *expected, shown);
    if (!placed || !*placed) return placed;
  } else if (::renameat(folder_, name.c_str(), target.folder.get(), target.name.c_str()) != 0) {
    return io_error(errno, shown);
  }
  return true;
}

}  // namespace vault_sync
