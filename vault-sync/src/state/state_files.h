#pragma once
// The sync state files in the vault's `.velmora` folder: loading (with the rules for missing, empty and broken
// files) and saving. Saves go through a temporary file renamed over the target, so a crash leaves the old or
// the new file, never a truncated one; they reach `.velmora` from the vault without following a link
// (`write_file_below_atomic`), so a `.velmora` swapped for a link to a folder elsewhere is refused, never written
// through ("Too many levels of symbolic links (path: …)"). Blocking calls on the caller's thread; callers
// serialise access to one vault (a sync pass runs under the sync lock).

#include <filesystem>
#include <string>

#include "records/result.h"
#include "records/state_records.h"
#include "records/sync_state.h"
#include "state/sync_files.h"

namespace vault_sync {

// Reads `.velmora/device-id`, trimmed of Unicode white space (possibly empty; a present file is never
// rewritten). When missing, writes a new random UUID v4 (no newline) and returns it. Failures: the probe's
// bare SyncError::Io; a read or write error naming the path; SyncError::Manifest "invalid device-id encoding:
// <description>" when the bytes are not UTF-8.
Result<std::string> load_or_create_device_id(const std::filesystem::path& vault);

// Missing or empty file: the default state. Failures: SyncError::Io (probe bare, read naming the path),
// SyncError::Json with the reader's message.
Result<SyncState> load_sync_state(const std::filesystem::path& vault);
Result<void> save_sync_state(const std::filesystem::path& vault, const SyncState& state);

// Missing, empty or unreadable file: an empty cache (it is rebuilt by hashing). Unparsable: SyncError::Json.
Result<FileHashCache> load_hash_cache(const std::filesystem::path& vault);
// Writes the entries only; the touched list is never saved.
Result<void> save_hash_cache(const FileHashCache& cache, const std::filesystem::path& vault);

// Missing, empty or unreadable file: an empty journal. Unparsable: SyncError::Json.
Result<ChangeJournal> load_change_journal(const std::filesystem::path& vault);
Result<void> save_change_journal(const ChangeJournal& journal, const std::filesystem::path& vault);

// Missing or empty file: an empty queue. Other read errors: SyncError::Io; unparsable: SyncError::Json.
Result<SessionQueue> load_session_queue(const std::filesystem::path& vault);
Result<void> save_session_queue(const SessionQueue& queue, const std::filesystem::path& vault);

}  // namespace vault_sync
