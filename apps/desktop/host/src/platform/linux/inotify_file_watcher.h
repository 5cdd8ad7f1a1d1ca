#pragma once
// The file watcher on Linux's inotify. inotify watches one folder at a time, so every folder of the tree gets its
// own watch; a folder that appears later (created, or moved in) gets one at once and is then scanned, because
// files made in it before its watch existed would otherwise go unseen, and they are reported with it. A folder
// renamed within the tree keeps its watches under the new name (its files are reported there); one that leaves the
// tree loses them and is reported as unlisted changes, as is an overflow of the system's event queue, after which
// the tree is walked again for folders that lack a watch. Files are reported when written and closed, created,
// removed or renamed (saving by rename shows as a rename onto the file). Symbolic links below the root are never
// followed: each folder is opened from its parent without following a link and watched through that descriptor,
// so a folder swapped for a link while the tree is walked is passed over, not followed out of the tree. The walk
// keeps the folders still to watch on a list of its own and opens one folder at a time, so no depth of tree can
// exhaust the thread's stack or the open files; folders more than kMaxWatchDepth deep are passed over.
//
// Texts of a folder that cannot be watched: "<system message> (os error N): <folder>"; of one too deep to watch:
// "not watched, more than 256 folders deep: <folder>".

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_watcher.h"

namespace velmora::platform {

class InotifyFileWatcher : public FileWatcher {
 public:
  // How a watch is added to the inotify instance `fd` for the folder `folder`, reached through `target` (the path
  // of the descriptor it was opened with): inotify_add_watch of `target`, unless a test puts in its own to make
  // chosen folders fail (returning -1 with errno set).
  using AddWatch =
      std::function<int(int fd, const std::string& target, const std::filesystem::path& folder, std::uint32_t mask)>;

  explicit InotifyFileWatcher(AddWatch add_watch = {});

  vault_sync::Result<std::unique_ptr<FileWatch>, std::string> watch(const std::filesystem::path& root,
                                                                   WatchCallback on_report) override;

 private:
  AddWatch add_watch_;
};

}  // namespace velmora::platform
