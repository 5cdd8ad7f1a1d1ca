/*
 * Turns POSIX file calls into `Result` values whose errors keep the errno kind, in most cases with
 * the path added to the text. Reads examine and read one open descriptor. Atomic writes first open
 * the target's folder and then hand that descriptor to `write_atomic_in`, which creates, flushes
 * and renames relative to it. Listings are built on `walk_vault`, each simpler form on the fuller
 * one. Calls share no state of their own, but errno carries failures between the helpers, so it
 * has to be captured before a close or an unlink can overwrite it.
 */
#include "local/local_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <utility>

#include "local/folder_below.h"
#include "local/unique_fd.h"
#include "local/vault_root.h"
#include "local/vault_walk.h"
#include "local/own_temporaries.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

// Call this directly after the failed system call, since a later call may change errno. The
// generic category lets callers compare the result with `std::errc` values.
std::error_code last_error() { return {errno, std::generic_category()}; }

SyncError io_error(std::error_code code) { return SyncError::io(code, code.message()); }

SyncError io_error_with_path(std::error_code code, const fs::path& path) {
  return SyncError::io(code, code.message() + " (path: " + path.string() + ")");
}

// Opens the folder holding `path` one component at a time, each relative to the one before (links followed, as
// a whole-path open would), for a path longer than the system takes at once. -1 with errno on failure.
int open_parent_by_components(const fs::path& path) {
  // A relative path starts from the current folder: "notes/a.md" opens "." and then "notes".
  UniqueFd folder(::open(path.is_absolute() ? "/" : ".", O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  if (!folder.valid()) return -1;
  for (const fs::path& part : path.parent_path()) {
    // An absolute path yields "/" as its first part, which is already open; `openat` with an
    // absolute name would ignore `folder`, and with an empty name it would fail.
    if (part.empty() || part == "/") continue;
    UniqueFd next(::openat(folder.get(), part.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
    if (!next.valid()) {
      // Closing the descriptor may change errno, and the callers report errno as the reason, so it
      // is kept across the reset.
      const int err = errno;
      folder.reset();
      errno = err;
      return -1;
    }
    folder = std::move(next);
  }
  // Ownership passes to the caller; `open_path` and `stat_path` put the descriptor into a
  // `UniqueFd` at once.
  return folder.release();
}

// open(2), also for a path longer than PATH_MAX.
int open_path(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags);
  // Only a too-long path takes the slower way. If a single name is itself over the limit, the way
  // by components fails with the same ENAMETOOLONG, so the caller still sees the true reason.
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  UniqueFd folder(open_parent_by_components(path));
  if (!folder.valid()) return -1;
  const int opened = ::openat(folder.get(), path.filename().c_str(), flags);
  // The parent is closed before returning, and errno is put back so that it describes the `openat`
  // and not the close.
  const int err = errno;
  folder.reset();
  errno = err;
  return opened;
}

// stat(2), also for a path longer than PATH_MAX.
int stat_path(const fs::path& path, struct stat& st) {
  if (::stat(path.c_str(), &st) == 0) return 0;
  if (errno != ENAMETOOLONG) return -1;
  UniqueFd folder(open_parent_by_components(path));
  if (!folder.valid()) return -1;
  // Flags of 0 make the last name follow a link, as `stat` does for a short path.
  const int rc = ::fstatat(folder.get(), path.filename().c_str(), &st, 0);
  const int err = errno;
  folder.reset();
  errno = err;
  return rc;
}

Result<void> create_parent(const fs::path& path) {
  const fs::path parent = path.parent_path();
  // A bare name such as "a.md" has an empty parent, which stands for the current folder, so there
  // is nothing to make.
  if (parent.empty()) return {};
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return io_error_with_path(ec, parent);
  return {};
}

// False leaves errno as the failed write set it, for the caller's `last_error()`; some of the
// bytes may already be in the file by then.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // An interrupted call wrote nothing, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers the
    // remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes the file `name` in the open folder `folder` through a temporary file beside it that is flushed and renamed
// over it (`write_local_file_atomic`); `shown` is the path its errors name.
Result<void> write_atomic_in(int folder, const std::string& name, const fs::path& shown,
                             const std::function<void(const TextPieces&)>& write_text, mode_t mode) {
  const std::string temp = own_temporary_name(name);
  // O_EXCL refuses a name that already exists, a link included, so the text never goes into a file
  // that something else made.
  UniqueFd fd(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd.valid()) return io_error_with_path(last_error(), shown);
  // `ec` is already a copy of the error when the close and the unlink run, so neither can change
  // what is reported. It serves only while `fd` is still open; the later failures clean up by
  // themselves.
  const auto fail = [&](std::error_code ec) {
    fd.reset();
    ::unlinkat(folder, temp.c_str(), 0);
    return Result<void>(io_error_with_path(ec, shown));
  };
  // The first failed piece is remembered and the rest of the text is passed over.
  std::error_code write_error;
  write_text([&](std::string_view piece) {
    if (!write_error && !write_all(fd.get(), piece)) write_error = last_error();
  });
  if (write_error) return fail(write_error);
  // The data has to reach the disk before the rename; in the other order a crash could leave the
  // final name on a file whose content was never stored.
  if (::fsync(fd.get()) != 0) return fail(last_error());
  // Some file systems report a failed write only at close, so its result is checked while the old
  // file is still in place.
  if (fd.reset() != 0) {
    const std::error_code ec = last_error();
    ::unlinkat(folder, temp.c_str(), 0);
    return io_error_with_path(ec, shown);
  }
  // Both names are resolved in the open folder, so the rename stays in the folder where the
  // temporary was made even if the path to it changes meanwhile.
  if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
    const std::error_code ec = last_error();
    ::unlinkat(folder, temp.c_str(), 0);
    return io_error_with_path(ec, shown);
  }
  // Make the rename itself durable; a failure here leaves the new content in place, so it is not reported.
  ::fsync(folder);
  return {};
}

}  // namespace

// Collects through the visiting overload, so both forms give the same files in the same order.
// That overload returns `files` empty, which is why only `unreadable` is taken from its result.
Result<LocalFileListing> walk_local_files(const fs::path& folder) {
  LocalFileListing listed;
  auto walked = walk_local_files(folder, [&](fs::path file) { listed.files.push_back(std::move(file)); });
  if (!walked) return std::move(walked).error();
  listed.unreadable = std::move(walked->unreadable);
  return listed;
}

Result<LocalFileListing> walk_local_files(const fs::path& folder, const std::function<void(fs::path)>& visit) {
  auto root = VaultRoot::open(folder);
  if (!root) {
    // Only a missing folder counts as empty. Any other failure to open it is an error, so that a
    // folder which merely cannot be read does not look like one without files.
    if (root.error() == std::errc::no_such_file_or_directory) return LocalFileListing{};
    return io_error(root.error());
  }
  LocalFileListing out;
  // The walk reports paths relative to the root, and both callbacks join them to `folder` as the
  // caller gave it: "notes/a.md" below "/v" becomes "/v/notes/a.md".
  auto walked = walk_vault(
      *root, [&](const WalkedFile& file) { visit(folder / file.path); },
      [&](LeftOut left) {
        // `leads_outside` is derived from `why`, so the two fields cannot disagree. The values
        // stand in the order of the members of `UnreadableEntry`.
        out.unreadable.push_back(
            {folder / left.path, left.error, left.folder, left.why == LeftOut::LeadsOutside, left.why});
      });
  if (!walked) return io_error(walked.error());
  return out;
}

Result<std::vector<fs::path>> list_local_files(const fs::path& folder) {
  auto walked = walk_local_files(folder);
  if (!walked) return std::move(walked).error();
  // An unreadable folder hides an unknown number of files, so the list would be incomplete without
  // saying so. Unreadable single files, and entries left out for another reason, do not end the
  // call.
  for (const auto& entry : walked->unreadable)
    if (entry.folder && entry.why == LeftOut::Unreadable) return io_error(entry.error);
  return std::move(walked->files);
}

Result<std::string> read_local_file(const fs::path& path, std::size_t max_bytes) {
  // Non-blocking, so that opening a pipe left where a file was does not wait for a writer that never comes.
  UniqueFd fd(open_path(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return io_error_with_path(last_error(), path);
  return read_open_file(fd.get(), path, max_bytes);
}

// The type and size come from the descriptor that is then read, so a file swapped in at the path
// meanwhile cannot slip past the checks. The descriptor stays the caller's to close, and reading
// starts at its current offset.
Result<std::string> read_open_file(int fd, const fs::path& shown, std::size_t max_bytes) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return io_error_with_path(last_error(), shown);
  // A folder can be opened read-only without error, so it has to be told apart here.
  if (S_ISDIR(st.st_mode)) return io_error_with_path(std::make_error_code(std::errc::is_a_directory), shown);
  if (!S_ISREG(st.st_mode)) return io_error_with_path(std::make_error_code(std::errc::invalid_argument), shown);
  const auto too_large = [&] { return io_error_with_path(std::make_error_code(std::errc::file_too_large), shown); };
  if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > max_bytes) return too_large();
  // Read straight into a buffer of the file's size (one more byte shows the end without another round); a file
  // that grows meanwhile is read on into a buffer grown by half.
  constexpr std::size_t kStep = 65536;
  std::string out;
  const std::size_t expected = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  // A file of 2 bytes gets a buffer of 3: the first read fills 2, the second has room for 1 and
  // returns 0, which ends the loop. The extra byte also keeps the buffer of an empty file from
  // being zero long, where a read would return 0 whatever the file held.
  out.resize(expected + 1);
  std::size_t filled = 0;
  while (true) {
    // The size seen at the start is only a hint, so the limit is checked again on what was really
    // read, and before the buffer grows any further. With the default limit, the largest
    // `std::size_t`, this never holds.
    if (filled > max_bytes) return too_large();
    // A full buffer of 101 bytes grows by 65536 to 65637; once it is larger than 131072 bytes,
    // half its size is the bigger step.
    if (filled == out.size()) out.resize(out.size() + std::max(kStep, out.size() / 2));
    const ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error_with_path(last_error(), shown);
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > max_bytes) return too_large();
  out.resize(filled);
  return out;
}

Result<void> write_local_file(const fs::path& path, std::string_view bytes) {
  if (auto parent = create_parent(path); !parent.ok()) return parent;
  // The old content is gone as soon as this open succeeds, before the first new byte is written.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) return io_error_with_path(last_error(), path);
  if (!write_all(fd.get(), bytes)) return io_error_with_path(last_error(), path);
  if (fd.reset() != 0) return io_error_with_path(last_error(), path);
  return {};
}

Result<void> write_local_file_atomic(const fs::path& path, std::string_view bytes, mode_t mode) {
  return write_local_file_atomic(path, [&](const TextPieces& emit) { emit(bytes); }, mode);
}

Result<void> write_local_file_atomic(const fs::path& path, const std::function<void(const TextPieces&)>& write_text,
                                     mode_t mode) {
  if (auto parent = create_parent(path); !parent.ok()) return parent;
  // Opening an empty path would fail, so a bare file name uses the current folder.
  const fs::path folder_path = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  UniqueFd folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return io_error_with_path(last_error(), path);
  return write_atomic_in(folder.get(), path.filename().string(), path, write_text, mode);
}

Result<void> write_file_below_atomic(const fs::path& folder, const fs::path& relative, std::string_view bytes,
                                     mode_t mode) {
  return write_file_below_atomic(folder, relative, [&](const TextPieces& emit) { emit(bytes); }, mode);
}

Result<void> write_file_below_atomic(const fs::path& folder, const fs::path& relative,
                                     const std::function<void(const TextPieces&)>& write_text, mode_t mode) {
  const fs::path shown = folder / relative;
  std::error_code made;
  fs::create_directories(folder, made);
  if (made) return io_error_with_path(made, folder);
  // Links in `folder` itself are followed here; the strict treatment of links begins with the
  // folders of `relative` below it.
  UniqueFd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) return io_error_with_path(last_error(), shown);
  auto parent = open_folder_below(root.get(), relative.parent_path(), true);
  if (!parent) return io_error_with_path(parent.error(), shown);
  return write_atomic_in(parent->get(), relative.filename().string(), shown, write_text, mode);
}

Result<void> remove_file_below(const fs::path& folder, const fs::path& relative) {
  const fs::path shown = folder / relative;
  UniqueFd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) return io_error_with_path(last_error(), shown);
  // Passing false, where the writer passes true, means that missing folders are not made just to
  // delete something in them.
  auto parent = open_folder_below(root.get(), relative.parent_path(), false);
  if (!parent) return io_error_with_path(parent.error(), shown);
  // `unlinkat` without flags refuses a folder, and removes a link itself, not the file it points
  // to.
  if (::unlinkat(parent->get(), relative.filename().c_str(), 0) != 0) return io_error_with_path(last_error(), shown);
  return {};
}

LocalFileMetadata metadata_of(const struct stat& st) {
  LocalFileMetadata m;
  m.modified = {static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
  m.size = static_cast<std::uint64_t>(st.st_size);
  // Device and inode name the file, and the change time helps tell it from a later file that was
  // given the same inode number.
  m.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                {static_cast<std::int64_t>(st.st_ctim.tv_sec), static_cast<std::uint32_t>(st.st_ctim.tv_nsec)}};
  // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes
  // 0644.
  m.mode = st.st_mode & 07777;
  return m;
}

Result<void> remove_local_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return io_error_with_path(last_error(), path);
  return {};
}

Result<bool> local_path_exists(const fs::path& path) {
  struct stat st;
  if (stat_path(path, st) == 0) return true;
  const std::error_code ec = last_error();
  // Only "not found" means no, and since links are followed a dangling link counts as not found. A
  // path that runs through a regular file fails with "Not a directory", which stays an error.
  if (ec == std::errc::no_such_file_or_directory) return false;
  return io_error(ec);
}

Result<LocalFileMetadata> local_file_metadata(const fs::path& path) {
  struct stat st;
  if (stat_path(path, st) != 0) return io_error(last_error());
  return metadata_of(st);
}

}  // namespace vault_sync
