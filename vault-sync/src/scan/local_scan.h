#pragma once
// The local side of a sync pass: every file of the vault with its content hash. A file whose size and
// modification second are unchanged since it was last hashed keeps its cached hash and is not read. Blocking;
// it needs exclusive use of `cache` (the pass runs it under the sync lock).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "local/vault_root.h"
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
// Why a link into `.velmora` is left alone: the program's files there travel under their own names or not at all
// (this device's key, settings and state never).
inline constexpr const char* kLinkIntoAppFolderReason = "a symbolic link that leads into the vault's .velmora folder";
// Why a second name of one of the program's own files in `.velmora` (a hard link: the very same file) is left alone.
inline constexpr const char* kHardLinkToAppFileReason =
    "a hard link to one of the program's own files in the vault's .velmora folder";
// Why what lies below a folder nested deeper than a vault path may go, or at a path longer than one may be, is
// never synced (no other device would accept it).
inline constexpr const char* kTooDeepReason = "a folder nested more than 256 levels deep cannot be synced";
inline constexpr const char* kTooLongReason = "a path longer than 4096 bytes cannot be synced";

// How old a temporary file of one of the program's own saves must be before a pass takes it for the leftover of a
// save that was cut short: no save takes this long.
inline constexpr std::int64_t kTemporaryLeftoverAgeSeconds = 5 * 60;

// Whether the vault file `path` ("/" form) is a temporary file of the program's own: a name of
// `own_temporary_name` anywhere, or, directly inside `.velmora` (where the program alone writes), one of the forms of
// its earlier versions (`is_earlier_temporary_name`). Another program's or the user's file that merely looks alike
// elsewhere is a vault file like any other.
bool is_own_temporary_path(std::string_view path);

// Whether the scan never lists the vault file `path` ("/" form, canonical): this device's private sync files and
// the program's own temporaries. A remote entry at such a path is neither brought here nor taken as deleted here.
bool is_never_scanned(std::string_view path);

struct LocalScan {
  std::vector<LocalFileEntry> files;
  std::vector<UnreadablePath> unreadable;
  // Folders nested too deep and paths too long to sync (kTooDeepReason, kTooLongReason): like `unreadable`, their
  // last synced state is kept, and the user is to be told (they stay so until the user moves them).
  std::vector<UnreadablePath> unsyncable;
  // Temporary files of the program's own saves (`is_own_temporary_path`) last modified at least
  // kTemporaryLeftoverAgeSeconds before the scan: relative to the vault, "/" form. Nothing removes them here.
  std::vector<std::string> leftover_temporaries;
};

// Lists every file below `vault` (a missing vault gives an empty list) except this device's own files in its
// `.velmora` folder and whatever lies below their names (`is_device_private_path`: compared by exact components, a
// case variant is scanned) and, in any folder, the temporary files of the program's own saves
// (`is_own_temporary_path`), which a scan may meet while a save runs and a save cut
// short leaves behind; the old ones among them are listed in `leftover_temporaries`. Each file is looked up in
// `cache` under the slash form of its relative path; on a miss it is read, hashed and inserted (which adds the
// key to the touched list). A file whose modification second is not before the clock's second, read before its
// metadata, is marked unsettled (left out of the saved cache), so it is hashed again by the next scan.
//
// The vault is walked by `walk_vault`: each file is reached folder by folder from the vault root without following
// a link, examined on its open descriptor, and read from that same file, so a folder or file swapped for a link
// while the scan runs is never read through. A symbolic link is followed only inside the vault: one whose target
// lies outside it (kLinkOutsideVaultReason) or in its `.velmora` folder (kLinkIntoAppFolderReason) is neither read
// nor entered, and is reported in `unreadable`, as is a file or folder that cannot be listed, examined or read; the
// scan goes on. Links that stay inside the vault elsewhere are scanned like the files they name. A file that is one
// of the sync files of `.velmora` under another name (`is_hard_link_to_sync_file`) is not read either
// (kHardLinkToAppFileReason, in `unreadable`). What lies deeper or longer than a vault path may is reported in
// `unsyncable`.
//
// A file whose relative path holds "\" or bytes that are not UTF-8 cannot be named the same way on every
// device: it is skipped with one line on standard error naming it.
//
// Failure: the vault folder itself cannot be opened or listed (SyncError::Io). No partial list is returned; entries
// inserted into `cache` before the failure stay.
Result<LocalScan> scan_local_files(const std::filesystem::path& vault, FileHashCache& cache);

// The same with the clock given (for tests).
Result<LocalScan> scan_local_files(const std::filesystem::path& vault, FileHashCache& cache,
                                   const std::function<UtcTime()>& now);

// The same over a vault folder already open (`VaultRoot::open` with the `.velmora` folder guarded).
Result<LocalScan> scan_local_files(const VaultRoot& vault, FileHashCache& cache, const std::function<UtcTime()>& now);

}  // namespace vault_sync
