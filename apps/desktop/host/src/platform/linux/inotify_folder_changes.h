#pragma once
// FolderChanges on Linux: one inotify instance (opened at the first watch, non-blocking), one watch descriptor per
// folder, shared by the watches of one folder. Only folders on local file systems are watched: on network and
// user-space file systems a change made elsewhere gives no notice here.

#include <cstddef>
#include <map>
#include <mutex>
#include <set>

#include "local/unique_fd.h"
#include "platform/folder_changes.h"

namespace velmora::platform {

// Notices one drain takes at most; past them the drain reports an overflow.
inline constexpr std::size_t kMaxDrainedNotices = 16384;

class InotifyFolderChanges : public FolderChanges {
 public:
  explicit InotifyFolderChanges(std::size_t max_drained_notices = kMaxDrainedNotices);
  InotifyFolderChanges(const InotifyFolderChanges&) = delete;
  InotifyFolderChanges& operator=(const InotifyFolderChanges&) = delete;

  vault_sync::Result<WatchedFolder, std::string> watch(const std::string& folder) override;
  void unwatch(FolderWatchId id) override;
  FolderChangeBatch drain() override;

 private:
  const std::size_t max_drained_notices_;
  std::mutex mutex_;
  vault_sync::UniqueFd fd_;
  FolderWatchId next_id_ = 1;
  std::map<FolderWatchId, int> descriptor_of_;  // -1 once the system ended the watch
  std::map<int, std::set<FolderWatchId>> watches_of_;
};

// Whether changes on the file system of this statfs type are all seen by the local kernel.
bool notices_every_change(long file_system_type);

}  // namespace velmora::platform
