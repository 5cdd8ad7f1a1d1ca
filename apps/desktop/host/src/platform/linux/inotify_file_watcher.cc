#include "platform/linux/inotify_file_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <thread>
#include <unordered_map>

#include "files/os_error.h"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kFolderMask = IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// The root is the folder the user chose, which may be reached through a link (a vault kept on another disk, say);
// links below it are never followed.
constexpr std::uint32_t kRootMask = kFolderMask & ~static_cast<std::uint32_t>(IN_DONT_FOLLOW);

std::string watch_error(int error, const fs::path& folder) {
  return files::os_error_text(error) + ": " + folder.string();
}

// A folder that went away, or became something else, between its report and our look needs no watch.
bool is_gone(int error) { return error == ENOENT || error == ENOTDIR; }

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
    std::vector<std::string> errors;
    add_tree(root_, nullptr, errors);
    if (!errors.empty()) return errors.front();
    thread_ = std::thread([this] { run(); });
    return std::nullopt;
  }

 private:
  struct PendingMove {
    std::uint32_t cookie;
    fs::path from;
  };

  // Adds a watch to `top` and every folder below it, depth first, without following links below the root; the
  // files found go to `found` when given. Failures go to `errors` and the walk goes on with the rest; a folder gone
  // meanwhile needs no watch, but a root that cannot be watched is always a failure.
  void add_tree(const fs::path& top, std::vector<fs::path>* found, std::vector<std::string>& errors) {
    std::vector<fs::path> folders{top};
    while (!folders.empty()) {
      const fs::path folder = std::move(folders.back());
      folders.pop_back();
      const bool is_root = folder == root_;
      const int wd = add_watch_(fd_, folder.string(), is_root ? kRootMask : kFolderMask);
      if (wd < 0) {
        if (is_root || !is_gone(errno)) errors.push_back(watch_error(errno, folder));
        continue;
      }
      folders_[wd] = folder;
      list_folder(folder, found, &folders, errors);
    }
  }

  // The entries of `folder`: files into `found` (when given), folders into `subfolders` (when given), or, with no
  // `subfolders`, looked into at once.
  void list_folder(const fs::path& folder, std::vector<fs::path>* found, std::vector<fs::path>* subfolders,
                   std::vector<std::string>& errors) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
      std::error_code status_error;
      const fs::file_status status = entries->symlink_status(status_error);
      if (fs::is_directory(status)) {
        if (subfolders) {
          subfolders->push_back(entries->path());
        } else {
          list_folder(entries->path(), found, nullptr, errors);
        }
      } else if (found) {
        found->push_back(entries->path());
      }
    }
    if (error && !is_gone(error.value())) errors.push_back(watch_error(error.value(), folder));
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
        list_folder(path, &report.paths, nullptr, errors);
      } else if (event.mask & (IN_MOVED_TO | IN_CREATE)) {
        add_tree(path, &report.paths, errors);
      }
    }
    on_report_(report);
    for (auto& text : errors) on_report_(WatchError{std::move(text)});
  }

  void run() {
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
  // Only the watch's thread touches these once it runs.
  std::unordered_map<int, fs::path> folders_;
  std::optional<PendingMove> pending_;
  std::thread thread_;
};

}  // namespace

InotifyFileWatcher::InotifyFileWatcher(AddWatch add_watch) : add_watch_(std::move(add_watch)) {
  if (!add_watch_) {
    add_watch_ = [](int fd, const std::string& folder, std::uint32_t mask) {
      return ::inotify_add_watch(fd, folder.c_str(), mask);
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
