#pragma once
// The sync side's plain file access: list, read, write, remove and probe files of the vault (a pass changes vault
// files through its `VaultWriter`, which keeps to the vault folder). Every operating-system failure becomes
// SyncError::Io keeping its kind (callers test `is_io_not_found()`, not the text); the reader, the writers and the
// remover add " (path: …)" to the system's text. Blocking calls on the caller's thread; no state, no locks, safe
// on any thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <system_error>
#include <vector>

#include "local/vault_walk.h"
#include "records/local_file_entry.h"
#include "records/result.h"
#include "records/text_pieces.h"
#include "records/utc_time.h"

namespace vault_sync {

struct LocalFileMetadata {
  UtcTime modified;
  std::uint64_t size = 0;
  FileIdentity identity;
  mode_t mode = 0;  // the permission bits
};

// A file or folder below a walked folder that the walk left out (`LeftOut`): what is in it, or whether it still
// exists, is unknown.
struct UnreadableEntry {
  std::filesystem::path path;
  std::error_code error;
  bool folder = false;  // a folder that could not be opened or listed to its end (or lies too deep)
  // A symbolic link whose target lies outside the walked folder (`error` is EXDEV): neither read nor entered.
  bool leads_outside = false;
  LeftOut::Why why = LeftOut::Unreadable;
};

struct LocalFileListing {
  std::vector<std::filesystem::path> files;
  std::vector<UnreadableEntry> unreadable;
};

// Every regular file below `folder` (links followed while they stay inside it), by `walk_vault`: depth first in
// the system's entry order, hidden files included, never deeper than a vault path may be. A missing `folder` gives
// an empty listing. Entries that name nothing (gone meanwhile, a dangling link, a loop of links) are skipped; what
// the walk leaves out (cannot be examined or listed, a link out of `folder`, too deep or too long) is reported in
// `unreadable` and the walk goes on. Failure: the bare I/O error of `folder` itself when it cannot be opened or
// listed.
Result<LocalFileListing> walk_local_files(const std::filesystem::path& folder);
// The same walk, handing each file's path to `visit` as soon as it is found instead of listing it (`files` of the
// result stays empty), so that a folder of many files is walked without holding every path at once. On failure
// `visit` may already have been given some files.
Result<LocalFileListing> walk_local_files(const std::filesystem::path& folder,
                                          const std::function<void(std::filesystem::path)>& visit);

// The files of `walk_local_files`. Entries whose metadata cannot be read are skipped; a folder that cannot be
// listed ends the call with its bare I/O error.
Result<std::vector<std::filesystem::path>> list_local_files(const std::filesystem::path& folder);

// The whole file. Like `local_file_metadata` and `local_path_exists`, it takes a path of any length: one longer
// than the system accepts at once is opened one folder at a time. Only a regular file is read, and it is never
// waited on: a pipe, socket or device is refused at once ("Invalid argument"), a folder with "Is a directory".
// A file of more than `max_bytes` is refused unread, "File too large". Failure: SyncError::Io
// "<system text> (path: <path>)".
Result<std::string> read_local_file(const std::filesystem::path& path,
                                    std::size_t max_bytes = static_cast<std::size_t>(-1));
// The same, of a file already open for reading (`shown` is the path its errors name): the rules of
// `read_local_file` from the examination on.
Result<std::string> read_open_file(int fd, const std::filesystem::path& shown,
                                   std::size_t max_bytes = static_cast<std::size_t>(-1));

// The most a small state or settings file of `.velmora` may hold when the sync side reads it (the wrapped key, the
// bucket settings): a thousand times what they hold, so that a file a peer or a program swapped in costs nothing.
inline constexpr std::size_t kMaxSmallStateFileBytes = 1024 * 1024;

// Creates the missing parent folders (failure names the parent), then creates or truncates the file and writes
// all bytes (failure names the file). A failed write may leave a partial file: use it for vault files only.
Result<void> write_local_file(const std::filesystem::path& path, std::string_view bytes);

// Like `write_local_file`, but the bytes go to a temporary file in the same folder that is flushed to disk and
// then renamed over `path`, so a crash leaves either the old or the new content, never a truncated file. The
// new file gets `mode` (before the umask). On failure the temporary file is removed and `path` is unchanged.
// The temporary file is named by `own_temporary_name`, so that one left behind by a crash is known as such.
Result<void> write_local_file_atomic(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0666);
// The same, for a text that `write_text` hands on in pieces, each written as it comes.
Result<void> write_local_file_atomic(const std::filesystem::path& path,
                                     const std::function<void(const TextPieces&)>& write_text, mode_t mode = 0666);

// The same for the file `relative` (plain names, "/" separated) below the folder `folder` (made when missing; its own
// path is followed as given): each folder below it is opened without following a link (missing ones made), so a
// folder on the way that is, or was swapped for, a symbolic link is refused, never written through (ELOOP, "Too many
// levels of symbolic links (path: <folder>/<relative>)"). The way the sync side writes its own files in `.velmora`.
Result<void> write_file_below_atomic(const std::filesystem::path& folder, const std::filesystem::path& relative,
                                     std::string_view bytes, mode_t mode = 0666);
Result<void> write_file_below_atomic(const std::filesystem::path& folder, const std::filesystem::path& relative,
                                     const std::function<void(const TextPieces&)>& write_text, mode_t mode = 0666);

// Deletes the file `relative` below `folder`, reaching its folder in the same way (a link on the way is ELOOP).
// Failures as for `remove_local_file`.
Result<void> remove_file_below(const std::filesystem::path& folder, const std::filesystem::path& relative);

// Deletes the file. Any failure, a missing file included (kind not found), is "<system text> (path: <path>)".
Result<void> remove_local_file(const std::filesystem::path& path);

// True when the path's metadata (links followed) can be read, false when it is not found; other failures are
// the bare I/O error.
Result<bool> local_path_exists(const std::filesystem::path& path);

// Modification time, size, identity and permission bits (links followed). Failure: the bare I/O error.
Result<LocalFileMetadata> local_file_metadata(const std::filesystem::path& path);
// The same, of what `stat` gave.
LocalFileMetadata metadata_of(const struct stat& st);

}  // namespace vault_sync
