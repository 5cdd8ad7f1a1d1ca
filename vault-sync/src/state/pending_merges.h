#pragma once
// The note merges of a pass whose commit has not completed, kept in `.velmora/sync-pending-merges.json`.
//
// A pass records every note it merged (path, hash of the local text it read, hash of the merged text) before it
// writes its first manifest shard. When the commit is then cut short after the merged note reached the bucket (a
// lost race that is rerun, a failed request, a killed process), the next pass finds the remote note equal to a
// recorded merged text while the local note is still the recorded local text: that remote note is this device's
// own merge, so the pass takes it as it is instead of merging the unchanged local note against it again, which
// would wrap the first merge's clash block in a second one. The record is removed once a pass completes.
//
// The file belongs to this device alone: the scan never lists it and no remote entry may write it. Its JSON is
// compact: {"merges":[{"path":…,"local_hash":…,"merged_hash":…},…]}. Plain values; the load, save and clear are
// blocking file work on the caller's thread, under the sync lock like the rest of a pass.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/result.h"
#include "state/sync_files.h"

namespace vault_sync {

struct PendingMerge {
  std::string path;         // vault path in "/" form
  std::string local_hash;   // content hash of the local note the merge read
  std::string merged_hash;  // content hash of the merged text

  friend bool operator==(const PendingMerge&, const PendingMerge&) = default;
};

struct PendingMerges {
  std::vector<PendingMerge> merges;  // at most one per path

  friend bool operator==(const PendingMerges&, const PendingMerges&) = default;

  // Adds `merge`, replacing an earlier record of the same path.
  void record(PendingMerge merge);
  // Was the note at `path` merged by an uncompleted pass of this device from the local text `local_hash` into the
  // text `merged_hash`?
  bool is_own_merge(std::string_view path, std::string_view local_hash, std::string_view merged_hash) const;
};

std::string serialize_pending_merges(const PendingMerges& pending);
// Whole-text reader with the strict rules of the other state files. Failure: the reader's message with its position.
Result<PendingMerges, std::string> pending_merges_from_json(std::string_view text);

// A missing, empty, unreadable or unparsable file gives no pending merges: without the record a rerun only merges
// once more, as it would have without this file, and the next completed pass replaces it.
PendingMerges load_pending_merges(const std::filesystem::path& vault);
// Replaces the file through a temporary file that is flushed to disk before it is renamed into place, so the record
// survives a crash right after this returns. Failure: SyncError::Io naming the file; the earlier file is unchanged.
// Like the removal below, it never goes through a `.velmora` that is a link (`write_file_below_atomic`).
Result<void> save_pending_merges(const PendingMerges& pending, const std::filesystem::path& vault);
// Removes the file; a missing file is no error. Failure: SyncError::Io naming the file.
Result<void> clear_pending_merges(const std::filesystem::path& vault);

}  // namespace vault_sync
