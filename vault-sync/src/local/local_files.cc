#include "local/local_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <set>
#include <utility>

#include "local/unique_fd.h"
#include "records/uuid.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::generic_category()}; }

SyncError io_error(std::error_code code) { return SyncError::io(code, code.message()); }

SyncError io_error_with_path(std::error_code code, const fs::path& path) {
  return SyncError::io(code, code.message() + " (path: " + path.string() + ")");
}

// Owns one open directory stream.
class Dir {
 public:
  explicit Dir(DIR* dir) : dir_(dir) {}
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;
  ~Dir() {
    if (dir_) ::closedir(dir_);
  }
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

using FolderId = std::pair<dev_t, ino_t>;

// Entries that are gone by the time they are looked at, or links that lead nowhere (dangling, or in a loop of
// links): neither file nor folder.
bool names_nothing(int err) { return err == ENOENT || err == ELOOP; }

// Whether the link `name` in the open folder `at` leads (followed to its end) to a place outside `root`, the
// walked folder's real path. A link that leads nowhere is not outside: the walk skips it as naming nothing.
bool leads_outside(int at, const char* name, const std::string& root) {
  UniqueFd target(::openat(at, name, O_PATH | O_CLOEXEC));
  if (!target.valid()) return false;
  char real[PATH_MAX + 1];
  const std::string link = "/proc/self/fd/" + std::to_string(target.get());
  const ssize_t n = ::readlink(link.c_str(), real, PATH_MAX);
  if (n <= 0) return true;  // a place that cannot be named is not known to be inside
  const std::string_view place(real, static_cast<std::size_t>(n));
  if (root == "/") return false;
  return !(place.starts_with(root) && (place.size() == root.size() || place[root.size()] == '/'));
}

struct WalkRoot {
  std::string real;  // the walked folder's canonical path
};

// Walks the folder open as `folder_fd` (owned), shown as `folder`. Every entry is looked at relative to the open
// folder, so depth is not limited by the longest path the system accepts. `ancestors` holds the folders on the
// way down (itself included): a folder reached again through a link while still being walked is a cycle and is
// skipped; reached under a second name elsewhere, it is walked again, so each of its names is listed.
void walk_into(UniqueFd folder_fd, const fs::path& folder, std::set<FolderId>& ancestors, const WalkRoot& root,
               LocalFileListing& out, const std::function<void(fs::path)>& take_file) {
  Dir dir(::fdopendir(folder_fd.get()));
  if (!dir.get()) {
    out.unreadable.push_back({folder, last_error(), true});
    return;
  }
  folder_fd.release();  // now the stream's
  const int at = ::dirfd(dir.get());
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      // A listing cut short: the folder's other entries are unknown.
      if (errno != 0) out.unreadable.push_back({folder, last_error(), true});
      return;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    fs::path path = folder / name;
    struct stat st;
    const bool maybe_link = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
    if (maybe_link && ::fstatat(at, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode) &&
        leads_outside(at, entry->d_name, root.real)) {
      out.unreadable.push_back({std::move(path), std::make_error_code(std::errc::cross_device_link), false, true});
      continue;
    }
    if (::fstatat(at, entry->d_name, &st, 0) != 0) {
      if (!names_nothing(errno)) out.unreadable.push_back({std::move(path), last_error(), false});
      continue;
    }
    if (S_ISREG(st.st_mode)) {
      take_file(std::move(path));
    } else if (S_ISDIR(st.st_mode)) {
      const FolderId id{st.st_dev, st.st_ino};
      if (!ancestors.insert(id).second) continue;
      UniqueFd sub(::openat(at, entry->d_name, O_DIRECTORY | O_RDONLY | O_CLOEXEC));
      if (sub.valid()) {
        walk_into(std::move(sub), path, ancestors, root, out, take_file);
      } else if (!names_nothing(errno)) {
        out.unreadable.push_back({std::move(path), last_error(), true});
      }
      ancestors.erase(id);
    }
  }
}

// Opens the folder holding `path` one component at a time, each relative to the one before (links followed, as
// a whole-path open would), for a path longer than the system takes at once. -1 with errno on failure.
int open_parent_by_components(const fs::path& path) {
  UniqueFd folder(::open(path.is_absolute() ? "/" : ".", O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  if (!folder.valid()) return -1;
  for (const fs::path& part : path.parent_path()) {
    if (part.empty() || part == "/") continue;
    UniqueFd next(::openat(folder.get(), part.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
    if (!next.valid()) {
      const int err = errno;
      folder.reset();
      errno = err;
      return -1;
    }
    folder = std::move(next);
  }
  return folder.release();
}

// open(2), also for a path longer than PATH_MAX.
int open_path(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags);
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  UniqueFd folder(open_parent_by_components(path));
  if (!folder.valid()) return -1;
  const int opened = ::openat(folder.get(), path.filename().c_str(), flags);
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
  const int rc = ::fstatat(folder.get(), path.filename().c_str(), &st, 0);
  const int err = errno;
  folder.reset();
  errno = err;
  return rc;
}

Result<void> create_parent(const fs::path& path) {
  const fs::path parent = path.parent_path();
  if (parent.empty()) return {};
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return io_error_with_path(ec, parent);
  return {};
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Result<LocalFileListing> walk_local_files(const fs::path& folder) {
  LocalFileListing listed;
  auto walked = walk_local_files(folder, [&](fs::path file) { listed.files.push_back(std::move(file)); });
  if (!walked) return std::move(walked).error();
  listed.unreadable = std::move(walked->unreadable);
  return listed;
}

Result<LocalFileListing> walk_local_files(const fs::path& folder, const std::function<void(fs::path)>& visit) {
  struct stat st;
  if (stat_path(folder, st) != 0) {
    const std::error_code ec = last_error();
    if (ec == std::errc::no_such_file_or_directory) return LocalFileListing{};
    return io_error(ec);
  }
  UniqueFd top(open_path(folder, O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  if (!top.valid()) return io_error(last_error());
  LocalFileListing out;
  std::set<FolderId> ancestors{{st.st_dev, st.st_ino}};
  std::error_code ec;
  const WalkRoot root{fs::canonical(folder, ec).string()};
  if (ec) return io_error(ec);
  walk_into(std::move(top), folder, ancestors, root, out, visit);
  // The folder itself could not be listed: nothing is known.
  for (const auto& entry : out.unreadable)
    if (entry.folder && entry.path == folder) return io_error(entry.error);
  return out;
}

Result<std::vector<fs::path>> list_local_files(const fs::path& folder) {
  auto walked = walk_local_files(folder);
  if (!walked) return std::move(walked).error();
  for (const auto& entry : walked->unreadable)
    if (entry.folder) return io_error(entry.error);
  return std::move(walked->files);
}

Result<std::string> read_local_file(const fs::path& path, std::size_t max_bytes) {
  // Non-blocking, so that opening a pipe left where a file was does not wait for a writer that never comes.
  UniqueFd fd(open_path(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return io_error_with_path(last_error(), path);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return io_error_with_path(last_error(), path);
  if (S_ISDIR(st.st_mode)) return io_error_with_path(std::make_error_code(std::errc::is_a_directory), path);
  if (!S_ISREG(st.st_mode)) return io_error_with_path(std::make_error_code(std::errc::invalid_argument), path);
  const auto too_large = [&] { return io_error_with_path(std::make_error_code(std::errc::file_too_large), path); };
  if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > max_bytes) return too_large();
  // Read straight into a buffer of the file's size (one more byte shows the end without another round); a file
  // that grows meanwhile is read on into a buffer grown by half.
  constexpr std::size_t kStep = 65536;
  std::string out;
  const std::size_t expected = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  out.resize(expected + 1);
  std::size_t filled = 0;
  while (true) {
    if (filled > max_bytes) return too_large();
    if (filled == out.size()) out.resize(out.size() + std::max(kStep, out.size() / 2));
    const ssize_t n = ::read(fd.get(), out.data() + filled, out.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error_with_path(last_error(), path);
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
  const fs::path temp = path.parent_path() / ("." + path.filename().string() + ".tmp-" + new_uuid_v4().substr(0, 8));
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd.valid()) return io_error_with_path(last_error(), path);
  const auto fail = [&](std::error_code ec) {
    fd.reset();
    ::unlink(temp.c_str());
    return Result<void>(io_error_with_path(ec, path));
  };
  // The first failed piece is remembered and the rest of the text is passed over.
  std::error_code write_error;
  write_text([&](std::string_view piece) {
    if (!write_error && !write_all(fd.get(), piece)) write_error = last_error();
  });
  if (write_error) return fail(write_error);
  if (::fsync(fd.get()) != 0) return fail(last_error());
  if (fd.reset() != 0) {
    const std::error_code ec = last_error();
    ::unlink(temp.c_str());
    return io_error_with_path(ec, path);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const std::error_code ec = last_error();
    ::unlink(temp.c_str());
    return io_error_with_path(ec, path);
  }
  // Make the rename itself durable; a failure here leaves the new content in place, so it is not reported.
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
  return {};
}

bool is_atomic_write_leftover(std::string_view name) {
  constexpr std::string_view kMarker = ".tmp-";
  constexpr std::size_t kSuffix = kMarker.size() + 8;
  if (name.size() < 2 + kSuffix || name.front() != '.') return false;
  const std::string_view tail = name.substr(name.size() - kSuffix);
  if (!tail.starts_with(kMarker)) return false;
  return std::all_of(tail.begin() + kMarker.size(), tail.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

LocalFileMetadata metadata_of(const struct stat& st) {
  LocalFileMetadata m;
  m.modified = {static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
  m.size = static_cast<std::uint64_t>(st.st_size);
  m.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                {static_cast<std::int64_t>(st.st_ctim.tv_sec), static_cast<std::uint32_t>(st.st_ctim.tv_nsec)}};
  m.mode = st.st_mode & 07777;
  return m;
}

bool is_own_temporary_name(std::string_view name) {
  if (is_atomic_write_leftover(name)) return true;
  constexpr std::string_view kEnd = ".tmp";
  constexpr std::size_t kUnique = 8;
  // "." + at least one character of the name + "." + the unique part + ".tmp"
  if (name.size() < 3 + kUnique + kEnd.size() || name.front() != '.' || !name.ends_with(kEnd)) return false;
  const std::string_view unique = name.substr(name.size() - kEnd.size() - kUnique, kUnique);
  if (name[name.size() - kEnd.size() - kUnique - 1] != '.') return false;
  return std::all_of(unique.begin(), unique.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

Result<void> remove_local_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return io_error_with_path(last_error(), path);
  return {};
}

Result<bool> local_path_exists(const fs::path& path) {
  struct stat st;
  if (stat_path(path, st) == 0) return true;
  const std::error_code ec = last_error();
  if (ec == std::errc::no_such_file_or_directory) return false;
  return io_error(ec);
}

Result<LocalFileMetadata> local_file_metadata(const fs::path& path) {
  struct stat st;
  if (stat_path(path, st) != 0) return io_error(last_error());
  return metadata_of(st);
}

}  // namespace vault_sync
