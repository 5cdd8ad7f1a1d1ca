#include "local/local_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "records/uuid.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::generic_category()}; }

SyncError io_error(std::error_code code) { return SyncError::io(code, code.message()); }

SyncError io_error_with_path(std::error_code code, const fs::path& path) {
  return SyncError::io(code, code.message() + " (path: " + path.string() + ")");
}

// Owns one open file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int close() {
    int rc = 0;
    if (fd_ >= 0) rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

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

// `ancestors` holds the folders on the way down to `folder` (itself included): a folder reached again through a
// link while it is still being walked is a cycle and is skipped. A folder reached under a second name elsewhere
// is walked again, so each of its names is listed.
Result<void> list_into(const fs::path& folder, std::set<FolderId>& ancestors, std::vector<fs::path>& out) {
  Dir dir(::opendir(folder.c_str()));
  if (!dir.get()) return io_error(last_error());
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno != 0) return io_error(last_error());
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    fs::path path = folder / name;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) continue;  // unreadable metadata (e.g. a dangling link): neither kind
    if (S_ISREG(st.st_mode)) {
      out.push_back(std::move(path));
    } else if (S_ISDIR(st.st_mode)) {
      const FolderId id{st.st_dev, st.st_ino};
      if (!ancestors.insert(id).second) continue;
      auto nested = list_into(path, ancestors, out);
      ancestors.erase(id);
      if (!nested.ok()) return nested;
    }
  }
  return {};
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

Result<std::vector<fs::path>> list_local_files(const fs::path& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) {
    const std::error_code ec = last_error();
    if (ec == std::errc::no_such_file_or_directory) return std::vector<fs::path>{};
    return io_error(ec);
  }
  std::vector<fs::path> out;
  std::set<FolderId> ancestors{{st.st_dev, st.st_ino}};
  auto listed = list_into(folder, ancestors, out);
  if (!listed.ok()) return std::move(listed).error();
  return out;
}

Result<std::string> read_local_file(const fs::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return io_error_with_path(last_error(), path);
  std::string out;
  struct stat st;
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error_with_path(last_error(), path);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

Result<void> write_local_file(const fs::path& path, std::string_view bytes) {
  if (auto parent = create_parent(path); !parent.ok()) return parent;
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) return io_error_with_path(last_error(), path);
  if (!write_all(fd.get(), bytes)) return io_error_with_path(last_error(), path);
  if (fd.close() != 0) return io_error_with_path(last_error(), path);
  return {};
}

Result<void> write_local_file_atomic(const fs::path& path, std::string_view bytes, mode_t mode) {
  if (auto parent = create_parent(path); !parent.ok()) return parent;
  const fs::path temp = path.parent_path() / ("." + path.filename().string() + ".tmp-" + new_uuid_v4().substr(0, 8));
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd.valid()) return io_error_with_path(last_error(), path);
  const auto fail = [&] {
    const std::error_code ec = last_error();
    fd.close();
    ::unlink(temp.c_str());
    return Result<void>(io_error_with_path(ec, path));
  };
  if (!write_all(fd.get(), bytes)) return fail();
  if (::fsync(fd.get()) != 0) return fail();
  if (fd.close() != 0) {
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
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

Result<void> remove_local_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return io_error_with_path(last_error(), path);
  return {};
}

Result<bool> local_path_exists(const fs::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return true;
  const std::error_code ec = last_error();
  if (ec == std::errc::no_such_file_or_directory) return false;
  return io_error(ec);
}

Result<LocalFileMetadata> local_file_metadata(const fs::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return io_error(last_error());
  LocalFileMetadata m;
  m.modified = {static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
  m.size = static_cast<std::uint64_t>(st.st_size);
  return m;
}

}  // namespace vault_sync
