#pragma once
// FolderChanges for host tests: the system is not asked for notices; the test reports the changes itself. Every
// watch is refused ("folder watching is off") until the test accepts watches, so a host on this double walks its
// folders as if notices could not be had. An accepted watch takes its folder's identity from the real folder.
// Thread-safe.

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/folder_changes.h"

namespace velmora::fake {

class ScriptedFolderChanges : public platform::FolderChanges {
 public:
  vault_sync::Result<platform::WatchedFolder, std::string> watch(const std::string& folder) override;
  void unwatch(platform::FolderWatchId id) override;
  platform::FolderChangeBatch drain() override;

  // Whether watch() accepts folders from now on.
  void accept_watches(bool accept);
  // Notices for the next drain: names changed in every watch of `folder`, every watch of it lost, an overflow.
  void report_names(const std::string& folder, const std::vector<std::string>& names);
  void report_lost(const std::string& folder);
  void report_overflow();
  // Runs `step` at the start of every drain from now on (on the draining thread, before the queued notices are
  // taken, so a step may report some), to change a folder at a chosen point of a caller's work.
  void before_each_drain(std::function<void()> step);
  // The folders watched now, one entry per watch.
  std::multiset<std::string> watched() const;

 private:
  mutable std::mutex mutex_;
  bool accept_ = false;
  platform::FolderWatchId next_id_ = 1;
  std::map<platform::FolderWatchId, std::string> watches_;
  platform::FolderChangeBatch queued_;
  std::function<void()> before_drain_;
};

}  // namespace velmora::fake
