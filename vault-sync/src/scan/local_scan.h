#pragma once
// The local side of a sync pass: every file of the vault with its content hash. A file whose size and
// modification second are unchanged since it was last hashed keeps its cached hash and is not read. Blocking;
// it needs exclusive use of `cache` (the pass runs it under the sync lock).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "records/local_file_entry.h"
#include "records/result.h"
#include "records/state_records.h"
#include "records/utc_time.h"

namespace vault_sync {

// A file or folder whose state the scan could not learn (listing, metadata or reading failed). Since it may well
// still exist, it is neither uploaded nor taken as deleted.
struct UnreadablePath {
  std::string path;    // relative to the vault, "/" form; a folder stands for everything below it
  std::string reason;  // the system's text
};

// Why a link out of the vault is left alone.
inline constexpr const char* kLinkOutsideVaultReason = "a symbolic link that leads outside the vault";

// How old a temporary file of one of the program's own saves must be before a pass takes it for the leftover of a
// save that was cut short: no save takes this long.
inline constexpr std::int64_t kTemporaryLeftoverAgeSeconds = 5 * 60;

struct LocalScan {
  std::vector<LocalFileEntry> files;
  std::vector<UnreadablePath> unreadable;
  // Temporary files of the program's own saves (`is_own_temporary_name`) last modified at least
  // kTemporaryLeftoverAgeSeconds before the scan: relative to the vault, "/" form. Nothing removes them here.
  std::vector<std::string> leftover_temporaries;
};

// Lists every file below `vault` (a missing vault gives an empty list) except this device's own files in its
// `.velmora` folder (compared by exact components: a case variant is scanned) and, in any folder, the temporary
// files of the program's own saves (`is_own_temporary_name`), which a scan may meet while a save runs and a save cut
// short leaves behind; the old ones among them are listed in `leftover_temporaries`. Each file is looked up in
// `cache` under the slash form of its relative path; on a miss it is read, hashed and inserted (which adds the
// key to the touched list). A file whose modification second is not before the clock's second, read before its
// metadata, is marked unsettled (left out of the saved cache), so it is hashed again by the next scan. Paths of
// any depth are scanned (each entry is examined relative to its open folder).
//
// A file whose relative path holds "\" or bytes that are not UTF-8 cannot be named the same way on every
// device: it is skipped with one line on standard error naming it.
//
// A file or folder that cannot be listed, examined or read is left out of `files` and reported in `unreadable`;
// the scan goes on. So is a symbolic link whose target lies outside the vault (with kLinkOutsideVaultReason): what
// it names is not the vault's to upload. Links that stay inside the vault are scanned like the files they name. Failure: the vault folder itself cannot be examined or listed (SyncError::Io), or
// SyncError::Manifest "path … is not under vault root …". No partial list is returned; entries inserted into
// `cache` before the failure stay.
Result<LocalScan> scan_local_files(const std::filesystem::path& vault, FileHashCache& cache);

// The same with the clock given (for tests).
Result<LocalScan> scan_local_files(const std::filesystem::path& vault, FileHashCache& cache,
                                   const std::function<UtcTime()>& now);

}  // namespace vault_sync
