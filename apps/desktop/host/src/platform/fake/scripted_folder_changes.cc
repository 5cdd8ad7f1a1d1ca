/*
 * Keeps a table of watches and one batch of queued notices, both behind a single mutex. A report
 * is matched against the watches that exist when it is made, so names or a loss reported before
 * watch() go nowhere, while an overflow is queued regardless. drain() hands over the batch and
 * leaves an empty one.
 */
#include "platform/fake/scripted_folder_changes.h"

#include <sys/stat.h>

namespace velmora::fake {

vault_sync::Result<platform::WatchedFolder, std::string> ScriptedFolderChanges::watch(const std::string& folder) {
  std::lock_guard lock(mutex_);
  if (!accept_) return std::string("folder watching is off");
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "cannot watch " + folder;
  // Ids count up from 1 and are not reused, so a second watch of one folder gets its own entry.
  const platform::FolderWatchId id = next_id_++;
  watches_.emplace(id, folder);
  return platform::WatchedFolder{id, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

void ScriptedFolderChanges::unwatch(platform::FolderWatchId id) {
  std::lock_guard lock(mutex_);
  watches_.erase(id);
  queued_.names.erase(id);
}

platform::FolderChangeBatch ScriptedFolderChanges::drain() {
  std::function<void()> step;
  {
    std::lock_guard lock(mutex_);
    step = before_drain_;
  }
  // Runs with the mutex released: it is not recursive, so a step calling report_names() would
  // otherwise deadlock. The copy also lets a step replace itself.
  if (step) step();
  std::lock_guard lock(mutex_);
  return std::exchange(queued_, {});
}

void ScriptedFolderChanges::accept_watches(bool accept) {
  std::lock_guard lock(mutex_);
  accept_ = accept;
}

void ScriptedFolderChanges::report_names(const std::string& folder, const std::vector<std::string>& names) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, watched] : watches_) {
    // Appends, so two reports of "a.md" before a drain give that name twice.
    if (watched == folder) queued_.names[id].insert(queued_.names[id].end(), names.begin(), names.end());
  }
}

void ScriptedFolderChanges::report_lost(const std::string& folder) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, watched] : watches_) {
    if (watched == folder) queued_.lost.push_back(id);
  }
}

void ScriptedFolderChanges::report_overflow() {
  std::lock_guard lock(mutex_);
  queued_.overflowed = true;
}

void ScriptedFolderChanges::before_each_drain(std::function<void()> step) {
  std::lock_guard lock(mutex_);
  before_drain_ = std::move(step);
}

std::multiset<std::string> ScriptedFolderChanges::watched() const {
  std::lock_guard lock(mutex_);
  std::multiset<std::string> out;
  for (const auto& [id, folder] : watches_) out.insert(folder);
  return out;
}

}  // namespace velmora::fake
