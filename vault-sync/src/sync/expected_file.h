#pragma once
// What a vault file is expected to be at the moment the sync side replaces or removes it: nothing at all, or the
// file a scan found there. A pass plans from its scan; a save that lands after the scan is not part of the plan,
// and writing over it would lose it without anyone having seen it. So a pass's writes and removals go ahead only
// while the file is still as its scan found it, checked right before the rename or removal. Blocking calls relative
// to an open folder; a symbolic link is never followed (one standing where a file was expected counts as a
// change). Safe on any thread.

#include <cstdint>
#include <filesystem>
#include <string>

#include "records/local_file_entry.h"
#include "records/result.h"
#include "records/utc_time.h"

namespace vault_sync {

struct ExpectedFile {
  bool present = false;  // false: no entry of any kind under the name
  // When present: the scan's size, modification time (full precision) and content hash, and the file's identity.
  std::uint64_t size = 0;
  UtcTime modified;
  std::string hash;
  FileIdentity identity;
};

// Whether the entry `name` of the open folder `folder` is as `expected` says. Absent: nothing stands under the name
// (a dangling link counts as something). Present: a regular file, not a link, with the expected size, modification
// time and identity (the same file, its status unchanged), or, when any of them differs (a save that wrote the same
// bytes again; a same-size save that kept the modification time, as `cp -p` does or a file system with coarse times
// shows it), whose content hashes to the expected hash. What cannot be examined or read counts as changed.
bool is_as_expected(int folder, const std::string& name, const ExpectedFile& expected);

// Renames the finished file `from` of the open folder `from_folder` to `name` in `folder`, but only while the file
// there is as `expected` says. An expected absence is kept by the rename itself, which refuses to replace anything
// that appeared meanwhile (on a file system that cannot refuse, by a check right before the rename). True when
// renamed; false when the file there changed, leaving `from` where it is for the caller to remove. Failure:
// SyncError::Io "<system text> (path: <shown>)" of the rename.
Result<bool> rename_if_as_expected(int from_folder, const std::string& from, int folder, const std::string& name,
                                   const ExpectedFile& expected, const std::filesystem::path& shown);

}  // namespace vault_sync
