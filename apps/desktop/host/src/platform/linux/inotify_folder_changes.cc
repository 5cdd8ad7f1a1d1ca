#include "platform/linux/inotify_folder_changes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "files/os_error.h"

namespace velmora::platform {
namespace {

// The folder is watched through the descriptor it was opened with ("/proc/self/fd/N", a link the watch must follow
// to reach that very folder), so the watch, the file-system check and the identity answered are of one folder even
// if its path is swapped meanwhile.
constexpr std::uint32_t kFolderMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                      IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr std::uint32_t kFolderEnded = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

}  // namespace

bool notices_every_change(long file_system_type) {
  // Local disk and memory file systems, whose every change passes through this kernel. Left out on purpose: NFS,
  // SMB/CIFS, 9p, FUSE (sshfs, cloud drives, ntfs-3g), and anything unknown.
  static constexpr unsigned long kLocal[] = {
      0xEF53,      // ext2, ext3, ext4
      0x58465342,  // xfs
      0x9123683E,  // btrfs
      0x01021994,  // tmpfs
      0x858458F6,  // ramfs
      0xF2F52010,  // f2fs
      0x2FC12FC1,  // zfs
      0x794C7630,  // overlayfs
      0xCA451A4E,  // bcachefs
      0x3153464A,  // jfs
      0x52654973,  // reiserfs
      0x3434,      // nilfs2
      0x4D44,      // vfat
      0x2011BAB0,  // exfat
      0x7366746E,  // ntfs3
      0x5346544E,  // ntfs
      0x482B,      // hfsplus
  };
  const auto type = static_cast<unsigned long>(file_system_type) & 0xFFFFFFFFUL;
  return std::find(std::begin(kLocal), std::end(kLocal), type) != std::end(kLocal);
}

InotifyFolderChanges::InotifyFolderChanges(std::size_t max_drained_notices)
    : max_drained_notices_(max_drained_notices) {}

vault_sync::Result<WatchedFolder, std::string> InotifyFolderChanges::watch(const std::string& folder) {
  std::lock_guard lock(mutex_);
  // Opened at the first watch, and tried again at the next one when the system's limit of instances was reached.
  if (!fd_.valid()) fd_ = vault_sync::UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!fd_.valid()) return "cannot watch folders: " + files::os_error_text(errno);
  const vault_sync::UniqueFd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (opened.get() < 0) return files::os_error_text(errno) + ": " + folder;
  struct statfs file_system;
  if (::fstatfs(opened.get(), &file_system) != 0) return files::os_error_text(errno) + ": " + folder;
  if (!notices_every_change(static_cast<long>(file_system.f_type))) {
    return "changes on this file system may give no notice: " + folder;
  }
  struct stat info;
  if (::fstat(opened.get(), &info) != 0) return files::os_error_text(errno) + ": " + folder;
  const std::string through = "/proc/self/fd/" + std::to_string(opened.get());
  const int descriptor = ::inotify_add_watch(fd_.get(), through.c_str(), kFolderMask);
  if (descriptor < 0) return files::os_error_text(errno) + ": " + folder;
  const FolderWatchId id = next_id_++;
  descriptor_of_.emplace(id, descriptor);
  watches_of_[descriptor].insert(id);
  return WatchedFolder{id, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

void InotifyFolderChanges::unwatch(FolderWatchId id) {
  std::lock_guard lock(mutex_);
  const auto at = descriptor_of_.find(id);
  if (at == descriptor_of_.end()) return;
  const int descriptor = at->second;
  descriptor_of_.erase(at);
  const auto sharing = watches_of_.find(descriptor);
  if (sharing == watches_of_.end()) return;  // the system ended it already
  sharing->second.erase(id);
  if (sharing->second.empty()) {
    watches_of_.erase(sharing);
    ::inotify_rm_watch(fd_.get(), descriptor);
  }
}

FolderChangeBatch InotifyFolderChanges::drain() {
  std::lock_guard lock(mutex_);
  FolderChangeBatch batch;
  if (!fd_.valid()) return batch;
  alignas(inotify_event) char buffer[64 * 1024];
  std::size_t notices = 0;
  while (true) {
    if (notices >= max_drained_notices_) {
      batch.overflowed = true;
      break;
    }
    const ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      batch.overflowed = true;  // the queue cannot be read: nothing it held can be trusted to be known
      break;
    }
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      ++notices;
      if (event->mask & IN_Q_OVERFLOW) {
        batch.overflowed = true;
        continue;
      }
      const auto sharing = watches_of_.find(event->wd);
      if (sharing == watches_of_.end()) continue;
      if (event->mask & IN_IGNORED) {
        for (const FolderWatchId id : sharing->second) {
          batch.lost.push_back(id);
          descriptor_of_[id] = -1;
        }
        watches_of_.erase(sharing);
        continue;
      }
      if ((event->mask & kFolderEnded) || (event->len == 0 && (event->mask & IN_ATTRIB))) {
        batch.lost.insert(batch.lost.end(), sharing->second.begin(), sharing->second.end());
        continue;
      }
      if (event->len == 0) continue;
      const std::string name(event->name, ::strnlen(event->name, event->len));
      for (const FolderWatchId id : sharing->second) batch.names[id].push_back(name);
    }
  }
  std::sort(batch.lost.begin(), batch.lost.end());
  batch.lost.erase(std::unique(batch.lost.begin(), batch.lost.end()), batch.lost.end());
  return batch;
}

}  // namespace velmora::platform
