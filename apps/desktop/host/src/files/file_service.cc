#include "files/file_service.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_time.h"
#include "files/folder_from_grant.h"
#include "files/matching_entries.h"
#include "files/os_error.h"
#include "files/utf8_text.h"
#include "local/own_temporaries.h"

namespace velmora::files {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

FileError last_error() { return FileError{os_error_text(errno)}; }
FileError os_failure(int error_number) { return FileError{os_error_text(error_number)}; }

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::string parent_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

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

vault_sync::Result<FileService::ParentFolder, int> FileService::parent_from(const WalkRoot& root,
                                                                          const std::string& resolved,
                                                                          bool create_folders) const {
  const std::string name = name_of(resolved);
  if (resolved == root.path || name.empty()) {
    // A granted folder itself: its own path is where it was granted, and its parent lies outside the scope.
    vault_sync::UniqueFd folder(::open(parent_of(resolved).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return errno;
    return ParentFolder{std::move(folder), name};
  }
  auto folder = open_folder_from(root, parent_of(resolved), create_folders);
  if (!folder.ok()) return folder.error();
  return ParentFolder{std::move(folder).value(), name};
}

FileResult<FileService::ParentFolder> FileService::open_parent(const std::string& resolved, bool create_folders) const {
  const std::optional<WalkRoot> root = scope_.walk_root(resolved);
  if (!root) return FileError{"path not allowed by the file scope: " + resolved};
  auto parent = parent_from(*root, resolved, create_folders);
  if (!parent.ok()) return os_failure(parent.error());
  return std::move(parent).value();
}

int FileService::look_at(const std::string& resolved, struct stat& info) const {
  const std::optional<WalkRoot> root = scope_.walk_root(resolved);
  if (!root) return EACCES;  // not within a grant: the scope's check admits no such path
  auto parent = parent_from(*root, resolved, false);
  if (!parent.ok()) return parent.error();
  if (::fstatat(parent->folder.get(), parent->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  // The check resolved every link on the way: a link here was put in its place since.
  if (S_ISLNK(info.st_mode)) return ELOOP;
  // The granted folder itself, described only while it is the folder granted.
  const FolderIdentity found{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  if (resolved == root->path && root->identity && found != *root->identity) return ESTALE;
  return 0;
}

FileResult<bool> FileService::exists(std::string_view path) const {
  auto resolved = scope_.check(path);
  if (!resolved.ok()) return resolved.error();
  struct stat info;
  const int error = look_at(*resolved, info);
  if (error == 0) return true;
  if (error == ENOENT || error == ENOTDIR) return false;
  return os_failure(error);
}

FileResult<void> FileService::create_dir(std::string_view path, bool recursive) const {
  auto resolved = scope_.check(path);
  if (!resolved.ok()) return resolved.error();
  auto parent = open_parent(*resolved, recursive);
  if (!parent.ok()) return parent.error();
  if (::mkdirat(parent->folder.get(), parent->name.c_str(), 0777) == 0) return {};
  const int err = errno;
  struct stat info;
  if (recursive && err == EEXIST && ::fstatat(parent->folder.get(), parent->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(info.st_mode))
    return {};
  return os_failure(err);
}

namespace {

// Up to `limit` bytes from the open file `fd`, fewer only at its end. `expected` is the size the file was seen
// with: the bytes are read straight into a text of that size and one more (the read that finds the end), so an
// ordinary file costs one allocation and no copy; a file that grew meanwhile is read on in larger steps.
FileResult<std::string> read_up_to(int fd, std::uint64_t limit, std::uint64_t expected = 0) {
  constexpr std::uint64_t kStep = 65536;
  std::string bytes;
  std::size_t filled = 0;
  bytes.resize(static_cast<std::size_t>(std::min(limit, expected + 1)));
  while (filled < limit) {
    if (filled == bytes.size()) {
      bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, filled + std::max<std::uint64_t>(kStep, filled))));
    }
    const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return bytes;
}

// The whole of the open regular file `fd`, described by `info`, when it holds at most kMaxWholeReadBytes.
FileResult<std::string> read_bytes(int fd, const struct stat& info) {
  const auto too_large = [](std::uint64_t size) {
    return FileError{std::string(kTooLargeToReadWhole) + std::to_string(size) + " bytes)"};
  };
  if (static_cast<std::uint64_t>(info.st_size) > kMaxWholeReadBytes) return too_large(info.st_size);
  // One byte more than the limit tells a file that grew meanwhile.
  auto bytes = read_up_to(fd, kMaxWholeReadBytes + 1, static_cast<std::uint64_t>(info.st_size));
  if (bytes.ok() && bytes->size() > kMaxWholeReadBytes) return too_large(bytes->size());
  return bytes;
}

// Whether the regular file `name` of the open folder `folder` starts with a byte-order mark. Opened without following
// a link and without waiting, like every read.
bool starts_with_byte_order_mark(int folder, const std::string& name) {
  Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  struct stat info;
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  auto head = read_up_to(fd.get(), kByteOrderMark.size());
  return head.ok() && *head == kByteOrderMark;
}

// Replaces the file `name` of the open folder `folder` through a temporary file beside it; nothing is opened by a
// path that could lead elsewhere.
FileResult<void> replace_file(int folder, const std::string& name, const std::function<bool(int)>& write_into) {
  struct stat existing;
  const bool replaces = ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (replaces && S_ISDIR(existing.st_mode)) return os_failure(EISDIR);

  std::string temporary;
  int raw = -1;
  for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
    temporary = vault_sync::own_temporary_name(name);
    raw = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (raw < 0 && errno != EEXIST) return last_error();
  }
  if (raw < 0) return last_error();
  Fd fd(raw);
  const auto fail = [&](int error_number) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return FileResult<void>(os_failure(error_number));
  };
  // A replaced file keeps its permission bits.
  if (replaces && S_ISREG(existing.st_mode) && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) return fail(errno);
  if (!write_into(fd.get())) return fail(errno);
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (::close(fd.release()) != 0) return fail(errno);
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) return fail(errno);
  return {};
}

}  // namespace

FileResult<vault_sync::UniqueFd> FileService::open_checked_file(std::string_view path, struct stat& info) const {
  auto resolved = scope_.check(path);
  if (!resolved.ok()) return resolved.error();
  auto parent = open_parent(*resolved, false);
  if (!parent.ok()) return parent.error();
  // Non-blocking, so that opening a pipe someone left in the vault does not wait for a writer.
  vault_sync::UniqueFd fd(
      ::openat(parent->folder.get(), parent->name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!fd.valid()) return last_error();
  if (::fstat(fd.get(), &info) != 0) return last_error();
  if (S_ISDIR(info.st_mode)) return os_failure(EISDIR);
  if (!S_ISREG(info.st_mode)) return os_failure(EINVAL);
  return fd;
}

FileResult<std::string> FileService::read_text(std::string_view path) const {
  struct stat info;
  auto fd = open_checked_file(path, info);
  if (!fd.ok()) return fd.error();
  auto bytes = read_bytes(fd->get(), info);
  if (!bytes.ok()) return bytes.error();
  return decode_utf8_lossy(*bytes);
}


namespace {

// The text read_text_bounded answers for the open regular file `fd` described by `info`.
FileResult<BoundedText> bounded_text_of(int fd, const struct stat& info, std::uint64_t whole_limit,
                                        std::uint64_t head_limit) {
  BoundedText out;
  out.size = static_cast<std::uint64_t>(info.st_size);
  out.mtime_ms = milliseconds_of(info.st_mtim);
  out.whole = out.size <= whole_limit;
  // One byte more than a whole text may hold tells a file that grew meanwhile.
  auto bytes = read_up_to(fd, out.whole ? whole_limit + 1 : head_limit, out.size);
  if (!bytes.ok()) return bytes.error();
  std::string& read = *bytes;
  if (out.whole && read.size() > whole_limit) {
    out.whole = false;
    out.size = std::max<std::uint64_t>(out.size, read.size());
  }
  if (!out.whole) {
    if (read.size() > head_limit) read.resize(head_limit);
    read.resize(without_cut_sequence(read));
  }
  DecodedText decoded = decode_utf8_text(std::move(read));
  out.text = std::move(decoded.text);
  out.not_utf8 = std::move(decoded.trouble);
  return out;
}

// Where `path` splits into its folder and its last name when it is written plainly: absolute, below the root, and
// with no empty, "." or ".." part. Anything else is left to the scope's own reading of the path.
std::optional<std::pair<std::string_view, std::string_view>> plain_folder_and_name(std::string_view path) {
  if (path.size() < 2 || path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
  std::size_t from = 1;
  for (;;) {
    const std::size_t slash = path.find('/', from);
    const std::string_view part = path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    if (slash == std::string_view::npos) break;
    from = slash + 1;
  }
  const std::size_t last = path.rfind('/');
  if (last == 0) return std::nullopt;
  return std::pair{path.substr(0, last), path.substr(last + 1)};
}

}  // namespace

FileResult<BoundedText> FileService::read_text_bounded(std::string_view path, std::uint64_t whole_limit,
                                                       std::uint64_t head_limit) const {
  struct stat info;
  auto fd = open_checked_file(path, info);
  if (!fd.ok()) return fd.error();
  return bounded_text_of(fd->get(), info, whole_limit, head_limit);
}

FileResult<FileService::CheckedFolder> FileService::open_checked_folder(std::string_view path) const {
  auto resolved = scope_.check(path);
  if (!resolved.ok()) return resolved.error();
  const std::optional<WalkRoot> root = scope_.walk_root(*resolved);
  if (!root) return FileError{"path not allowed by the file scope: " + *resolved};
  auto folder = open_folder_from(*root, *resolved, false);
  if (!folder.ok()) return os_failure(folder.error());
  return CheckedFolder{std::move(folder).value(), std::move(resolved).value()};
}

void FileService::read_texts_bounded(const std::vector<std::string>& paths, std::uint64_t whole_limit,
                                     std::uint64_t head_limit, const TakeText& take) const {
  std::optional<std::string_view> folder_path;  // the folder (as written) `folder` was opened for
  vault_sync::UniqueFd folder;                   // not valid: that folder's files are read path by path
  for (const std::string& path : paths) {
    std::optional<FileResult<BoundedText>> read;
    if (const auto split = plain_folder_and_name(path)) {
      if (split->first != folder_path) {
        folder_path = split->first;
        auto opened = open_checked_folder(split->first);
        folder = opened.ok() ? std::move(opened->folder) : vault_sync::UniqueFd();
      }
      if (folder.valid()) {
        // Never through a link, never waiting on a pipe: anything but a regular file is read the long way.
        const std::string name(split->second);
        vault_sync::UniqueFd file(::openat(folder.get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
        struct stat info;
        if (file.valid() && ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode)) {
          read = bounded_text_of(file.get(), info, whole_limit, head_limit);
        }
      }
    }
    if (!read) read = read_text_bounded(path, whole_limit, head_limit);
    if (!take(path, std::move(*read))) return;
  }
}

FileResult<void> FileService::write_text(std::string_view path, std::string_view text) const {
  auto resolved = scope_.check(path);
  if (!resolved.ok()) return resolved.error();
  auto parent = open_parent(*resolved, false);
  if (!parent.ok()) return parent.error();
  // Reading drops the mark a file starts with, so the text written back comes without it: the file keeps it.
  const bool mark = starts_with_byte_order_mark(parent->folder.get(), parent->name);
  return replace_file(parent->folder.get(), parent->name,
                      [&](int out) { return (!mark || write_all(out, kByteOrderMark)) && write_all(out, text); });
}

FileResult<void> FileService::copy_file(std::string_view from, std::string_view to) const {
  if (auto source = scope_.check(from); !source.ok()) return source.error();
  auto target = scope_.check(to);
  if (!target.ok()) return target.error();
  struct stat info;
  auto in = open_checked_file(from, info);
  if (!in.ok()) return in.error();
  auto parent = open_parent(*target, false);
  if (!parent.ok()) return parent.error();
  // Piece by piece: a file of any size is copied in bounded memory.
  return replace_file(parent->folder.get(), parent->name, [&](int out) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(in->get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (!write_all(out, std::string_view(buffer, static_cast<std::size_t>(n)))) return false;
    }
  });
}

FileResult<std::vector<DirEntry>> FileService::read_dir(std::string_view path) const {
  auto folder = open_checked_folder(path);
  if (!folder.ok()) return folder.error();
  // A descriptor of its own for the listing, which closes it; the entries are looked at in the open folder.
  const int fd = folder->folder.get();
  vault_sync::UniqueFd listing(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.valid()) return last_error();
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing.get()));
  if (!dir) return last_error();
  listing.release();
  std::vector<DirEntry> entries;
  const std::string prefix = folder->path == "/" ? "/" : folder->path + "/";
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno != 0) return last_error();
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    DirEntry out;
    out.name = decode_utf8_lossy(name);
    struct stat info;
    if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      out.is_symlink = S_ISLNK(info.st_mode);
      if (out.is_symlink && ::fstatat(fd, entry->d_name, &info, 0) != 0) {
        entries.push_back(std::move(out));  // a dangling link: neither file nor folder
        continue;
      }
      out.is_directory = S_ISDIR(info.st_mode);
      out.is_file = S_ISREG(info.st_mode);
      // A link's time is told only where stat() would tell it: when its target lies inside the scope.
      if (!out.is_symlink || scope_.check(prefix + std::string(name)).ok()) {
        out.mtime_ms = milliseconds_of(info.st_mtim);
        if (out.is_file) out.size = static_cast<std::uint64_t>(info.st_size);
      }
    }
    entries.push_back(std::move(out));
  }
  return entries;
}

FileResult<std::vector<DirEntry>> FileService::list_files(std::string_view path, std::string_view suffix) const {
  auto folder = open_checked_folder(path);
  if (!folder.ok()) return folder.error();
  auto matching = read_matching_entries(scope_, folder->folder.get(), folder->path == "/" ? "/" : folder->path + "/", suffix);
  if (!matching.ok()) return matching.error();
  return listed_entries(std::move(matching).value());
}

namespace {

// Walks the open folder `fd` (taken over and closed here) for find_files.
void find_below(int fd, const std::string& relative, std::string_view part, std::size_t max_found, int depth,
                std::vector<std::string>& found) {
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    ::close(fd);
    return;
  }
  while (found.size() < max_found) {
    const dirent* entry = ::readdir(dir.get());
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat info;
      folder = ::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
    }
    const std::string inner = relative.empty() ? decode_utf8_lossy(name) : relative + "/" + decode_utf8_lossy(name);
    if (folder) {
      if (depth >= kMaxFindDepth) continue;
      // Opened from its parent and refused when it is a link: a link swapped in meanwhile is not followed.
      const int child = ::openat(::dirfd(dir.get()), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) find_below(child, inner, part, max_found, depth + 1, found);
    } else if (name.find(part) != std::string_view::npos) {
      // A link to a folder is neither entered nor a file.
      struct stat target;
      const bool link_to_folder = entry->d_type == DT_LNK && ::fstatat(::dirfd(dir.get()), entry->d_name, &target, 0) == 0 &&
                                  S_ISDIR(target.st_mode);
      if (!link_to_folder) found.push_back(inner);
    }
  }
}

}  // namespace

FileResult<std::vector<std::string>> FileService::find_files(std::string_view path, std::string_view part,
                                                             std::size_t max_found) const {
  auto folder = open_checked_folder(path);
  if (!folder.ok()) return folder.error();
  std::vector<std::string> found;
  find_below(folder->folder.release(), "", part, max_found, 0, found);
  return found;
}

FileResult<void> FileService::remove(std::string_view path) const {
  auto resolved = scope_.check(path, LastComponent::NoFollow);
  if (!resolved.ok()) return resolved.error();
  auto parent = open_parent(*resolved, false);
  if (!parent.ok()) return parent.error();
  struct stat info;
  if (::fstatat(parent->folder.get(), parent->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
  if (::unlinkat(parent->folder.get(), parent->name.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) != 0)
    return last_error();
  return {};
}

FileResult<FileInfo> FileService::stat(std::string_view path) const {
  auto resolved = scope_.check(path);
  if (!resolved.ok()) return resolved.error();
  struct stat info;
  if (const int error = look_at(*resolved, info); error != 0) return os_failure(error);
  FileInfo out;
  out.is_directory = S_ISDIR(info.st_mode);
  out.is_file = S_ISREG(info.st_mode);
  out.size = static_cast<std::uint64_t>(info.st_size);
  out.mtime_ms = milliseconds_of(info.st_mtim);
  return out;
}

}  // namespace velmora::files
