#pragma once
// The two ways a sync pass writes into the vault: the queued session files, and the writes and deletions it
// held back until its manifest shards were committed. Blocking; run under the sync lock.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "records/result.h"
#include "records/state_records.h"

namespace vault_sync {

// What a pass holds back until its shards are written: absolute paths, used unchanged.
struct StagedChanges {
  std::vector<std::pair<std::filesystem::path, std::string>> staged_writes;
  std::vector<std::filesystem::path> staged_deletes;
};

// Writes each queued entry (in key order) to vault / entry.path through the vault writer (`VaultWriter`: folders
// created as needed, files replaced by a rename keeping their mode, never through a symbolic link, never outside
// the vault) and removes it from `queue`; returns the paths written, in order. An entry whose path is not in its
// canonical spelling (`is_safe_relative_path`), or whose way holds a symbolic link (one line on standard error),
// stays queued and is not written. The first write error stops the call (entries written before it are already
// gone from `queue`; the caller then does not save the queue, so they are written again next time).
Result<std::vector<std::string>> apply_session_queue(SessionQueue& queue, const std::filesystem::path& vault);

// Performs every staged write in order (the first failure ends the call; nothing after it is done), then every
// staged deletion in order, ignoring deletion failures.
Result<void> apply_local_changes(const StagedChanges& staged_changes);

}  // namespace vault_sync
