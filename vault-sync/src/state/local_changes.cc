/*
 * Carries out vault writes prepared earlier, from a queue or a staged batch, stopping at the first
 * failed write.
 */
#include "state/local_changes.h"

#include "local/local_files.h"
#include "paths/vault_paths.h"

namespace vault_sync {

Result<std::vector<std::string>> apply_session_queue(SessionQueue& queue, const std::filesystem::path& vault) {
  // Keys are copied because the loop below erases from the queue.
  std::vector<std::string> keys;
  for (const auto& item : queue.entries) keys.push_back(item.first);
  std::vector<std::string> written;
  for (const auto& key : keys) {
    const QueueEntry& entry = queue.entries.at(key);
    if (!is_safe_relative_path(entry.path)) continue;
    if (auto w = write_local_file(vault / entry.path, entry.content); !w.ok()) return std::move(w).error();
    // The entry is a reference into the queue, so its path is copied before the erase.
    written.push_back(entry.path);
    queue.entries.erase(key);
  }
  return written;
}

Result<void> apply_local_changes(const StagedChanges& staged_changes) {
  for (const auto& [path, bytes] : staged_changes.staged_writes) {
    if (auto w = write_local_file(path, bytes); !w.ok()) return w;
  }
  // Reached only after every write succeeded, so a failed write deletes nothing.
  for (const auto& path : staged_changes.staged_deletes) (void)remove_local_file(path);
  return {};
}

}  // namespace vault_sync
