#pragma once
// The session queue's files written into the vault at the start of a pass. Blocking; run under the sync lock.

#include <filesystem>
#include <string>
#include <vector>

#include "records/result.h"
#include "records/state_records.h"

namespace vault_sync {

// Writes each queued entry (in key order) to vault / entry.path through the vault writer (`VaultWriter`: folders
// created as needed, files replaced by a rename keeping their mode, never through a symbolic link, never outside
// the vault) and removes it from `queue`; returns the paths written, in order. An entry whose path is not in its
// canonical spelling (`is_safe_relative_path`), or whose way holds a symbolic link (one line on standard error),
// stays queued and is not written. The first write error stops the call (entries written before it are already
// gone from `queue`; the caller then does not save the queue, so they are written again next time).
Result<std::vector<std::string>> apply_session_queue(SessionQueue& queue, const std::filesystem::path& vault);

}  // namespace vault_sync
