#include "platform/linux/inotify_file_watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "files/os_error.h"
#include "local/unique_fd.h"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;

using vault_sync::UniqueFd;

// Every folder is watched through the descriptor it was opened with ("/proc/self/fd/N", a link the watch must
// follow to reach that very folder), never through its path: a folder swapped for a link while the tree is walked
// cannot lead the watch out of the tree.
constexpr std::uint32_t kFolderMask = IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Opens folder `name` of the open folder `parent` without following a link (a link, or anything but a folder,
// fails with ELOOP or ENOTDIR).
UniqueFd open_below(int parent, const char* name) {
  return UniqueFd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::string watch_error(int error, const fs::path& folder) {
  return files::os_error_text(error) + ": " + folder.string();
}

std::string too_deep(const fs::path& folder) {
  return "not watched, more than " + std::to_string(kMaxWatchDepth) + " folders deep: " + folder.string();
}

// How many folders below `root` the folder `folder` lies (0 for the root itself).
std::size_t depth_below(const fs::path& folder, const fs::path& root) {
  std::size_t depth = 0;
  for (const fs::path& name : folder.lexically_relative(root))
    if (!name.empty() && name != ".") ++depth;
  return depth;
}

// A folder that went away, or became something else (a link, a file), between its report and our look needs no
// watch.
bool is_gone(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

// `path` is `folder` or lies below it.
bool is_within(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    if (p == path.end() || *p != *f) return false;
  return true;
}

class InotifyWatch final : public FileWatch {
 public:
  InotifyWatch(int fd, int stop_fd, fs::path root, WatchCallback on_report, InotifyFileWatcher::AddWatch add_watch)
      : fd_(fd), stop_fd_(stop_fd), root_(std::move(root)), on_report_(std::move(on_report)),
        add_watch_(std::move(add_watch)) {}

  ~InotifyWatch() override {
    if (thread_.joinable()) {
      const std::uint64_t one = 1;
      (void)!::write(stop_fd_, &one, sizeof one);
      thread_.join();
    }
    ::close(fd_);
    ::close(stop_fd_);
  }

  // Watches the whole tree; the first folder that cannot be watched fails the start with its text.
  std::optional<std::string> begin() {
    // The root is the folder the user chose, which may be reached through a link (a vault kept on another disk,
    // say); links below it are never followed.
    root_fd_ = UniqueFd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root_fd_.valid()) return watch_error(errno, root_);
    std::vector<std::string> errors;
    add_tree(root_, nullptr, errors, &passed_over_);
    if (!errors.empty()) return errors.front();
    thread_ = std::thread([this] { run(); });
    return std::nullopt;
  }

 private:
  struct PendingMove {
    std::uint32_t cookie;
    fs::path from;
  };

  // Opens `folder` (the root or a folder below it) one name at a time from the root, none of them through a link.
  UniqueFd open_folder(const fs::path& folder) const {
    UniqueFd at(::dup(root_fd_.get()));
    if (!at.valid()) return at;
    for (const fs::path& name : folder.lexically_relative(root_)) {
      if (name == "." || name.empty()) continue;
      if (name == "..") {  // not below the root: nothing to open
        errno = ENOENT;
        return UniqueFd();
      }
      at = open_below(at.get(), name.c_str());
      if (!at.valid()) break;
    }
    return at;
  }

  // Adds a watch to `top` and every folder below it, depth first, without following links below the root; the
  // files found go to `found` when given. Failures go to `errors` and the walk goes on with the rest; a folder gone
  // meanwhile needs no watch, but a root that cannot be watched is always a failure. A folder too deep to watch is
  // passed over with everything in it and named in `passed_over` (in `errors` when none is given).
  void add_tree(const fs::path& top, std::vector<fs::path>* found, std::vector<std::string>& errors,
                std::vector<std::string>* passed_over = nullptr) {
    // The folders still to watch, each with its depth below the root; one open folder at a time.
    std::vector<std::pair<fs::path, std::size_t>> folders{{top, depth_below(top, root_)}};
    while (!folders.empty()) {
      const auto [folder, depth] = std::move(folders.back());
      folders.pop_back();
      if (depth > kMaxWatchDepth) {
        (passed_over ? *passed_over : errors).push_back(too_deep(folder));
        continue;
      }
      const bool is_root = folder == root_;
      const UniqueFd opened = open_folder(folder);
      if (!opened.valid()) {
        if (is_root || !is_gone(errno)) errors.push_back(watch_error(errno, folder));
        continue;
      }
      const int wd = add_watch_(fd_, descriptor_path(opened.get()), folder, kFolderMask);
      if (wd < 0) {
        if (is_root || !is_gone(errno)) errors.push_back(watch_error(errno, folder));
        continue;
      }
      folders_[wd] = folder;
      std::vector<fs::path> subfolders;
      list_folder(opened.get(), folder, found, subfolders, errors);
      for (fs::path& subfolder : subfolders) folders.emplace_back(std::move(subfolder), depth + 1);
    }
  }

  // The entries of the open folder `dir`, named `folder`: files into `found` (when given), folders into
  // `subfolders` (a link is no folder).
  void list_folder(int dir, const fs::path& folder, std::vector<fs::path>* found, std::vector<fs::path>& subfolders,
                   std::vector<std::string>& errors) {
    UniqueFd listing(::dup(dir));
    DIR* entries = listing.valid() ? ::fdopendir(listing.get()) : nullptr;
    if (entries == nullptr) {
      if (!is_gone(errno)) errors.push_back(watch_error(errno, folder));
      return;
    }
    (void)listing.release();  // the stream owns it now
    errno = 0;
    while (const dirent* entry = ::readdir(entries)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      bool is_folder = entry->d_type == DT_DIR;
      if (entry->d_type == DT_UNKNOWN) {
        struct stat status {};
        is_folder = ::fstatat(dir, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
      }
      if (is_folder) {
        subfolders.push_back(folder / entry->d_name);
      } else if (found) {
        found->push_back(folder / entry->d_name);
      }
      errno = 0;
    }
    const int error = errno;
    ::closedir(entries);
    if (error != 0 && !is_gone(error)) errors.push_back(watch_error(error, folder));
  }

  void rename_tree(const fs::path& from, const fs::path& to) {
    for (auto& [wd, folder] : folders_)
      if (is_within(folder, from)) folder = to / folder.lexically_relative(from);
  }

  void forget_tree(const fs::path& folder) {
    for (auto it = folders_.begin(); it != folders_.end();) {
      if (is_within(it->second, folder)) {
        ::inotify_rm_watch(fd_, it->first);
        it = folders_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // A folder moved away whose arrival in the tree did not follow: it left the tree with what it held.
  void settle_pending_move() {
    if (!pending_) return;
    forget_tree(pending_->from);
    pending_.reset();
    on_report_(WatchEvent{{}, true});
  }

  void handle(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      settle_pending_move();
      on_report_(WatchEvent{{}, true});
      std::vector<std::string> errors;
      add_tree(root_, nullptr, errors);
      for (auto& text : errors) on_report_(WatchError{std::move(text)});
      return;
    }
    const auto known = folders_.find(event.wd);
    if (known == folders_.end()) return;
    if (event.mask & IN_IGNORED) {
      folders_.erase(known);
      return;
    }
    const fs::path path = event.len > 0 ? known->second / event.name : known->second;
    if (pending_ && !((event.mask & IN_MOVED_TO) && event.cookie == pending_->cookie)) settle_pending_move();

    WatchEvent report{{path}, false};
    std::vector<std::string> errors;
    if (event.mask & IN_ISDIR) {
      if (event.mask & IN_MOVED_FROM) {
        pending_ = PendingMove{event.cookie, path};
      } else if ((event.mask & IN_MOVED_TO) && pending_) {
        rename_tree(pending_->from, path);
        report.paths.push_back(pending_->from);
        pending_.reset();
        // Its folders keep their watches; one that has none (passed over while it was not reachable without a
        // link) gets one now.
        add_tree(path, &report.paths, errors);
      } else if (event.mask & (IN_MOVED_TO | IN_CREATE)) {
        add_tree(path, &report.paths, errors);
      }
    }
    on_report_(report);
    for (auto& text : errors) on_report_(WatchError{std::move(text)});
  }

  void run() {
    for (std::string& text : passed_over_) on_report_(WatchError{std::move(text)});
    passed_over_.clear();
    pollfd waits[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      if (::poll(waits, 2, -1) < 0) {
        if (errno == EINTR) continue;
        on_report_(WatchError{"poll: " + files::os_error_text(errno)});
        return;
      }
      if (waits[1].revents != 0) return;
      const ssize_t length = ::read(fd_, buffer, sizeof buffer);
      if (length < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        on_report_(WatchError{"read: " + files::os_error_text(errno)});
        return;
      }
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        handle(*event);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
      settle_pending_move();
    }
  }

  const int fd_;
  const int stop_fd_;
  const fs::path root_;
  const WatchCallback on_report_;
  const InotifyFileWatcher::AddWatch add_watch_;
  UniqueFd root_fd_;  // the root as it was opened at the start
  // Only the watch's thread touches these once it runs.
  std::unordered_map<int, fs::path> folders_;
  std::optional<PendingMove> pending_;
  // Folders the first walk passed over as too deep: reported once the watch's thread runs.
  std::vector<std::string> passed_over_;
  std::thread thread_;
};

}  // namespace

InotifyFileWatcher::InotifyFileWatcher(AddWatch add_watch) : add_watch_(std::move(add_watch)) {
  if (!add_watch_) {
    add_watch_ = [](int fd, const std::string& target, const fs::path&, std::uint32_t mask) {
      return ::inotify_add_watch(fd, target.c_str(), mask);
    };
  }
}

vault_sync::Result<std::unique_ptr<FileWatch>, std::string> InotifyFileWatcher::watch(const fs::path& root,
                                                                                     WatchCallback on_report) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return watch_error(errno, root);
  const int stop_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (stop_fd < 0) {
    const int error = errno;
    ::close(fd);
    return watch_error(error, root);
  }
  auto watch = std::make_unique<InotifyWatch>(fd, stop_fd, root, std::move(on_report), add_watch_);
  if (auto failed = watch->begin()) return std::move(*failed);
  return std::unique_ptr<FileWatch>(std::move(watch));
}

}  // namespace velmora::platform
