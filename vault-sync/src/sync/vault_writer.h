#pragma once
// The one way the sync side changes vault files (queued session files, a pass's downloads, merges, conflict copies
// and deletions): it never leaves the vault folder and never goes through a symbolic link. The vault folder's own
// path is resolved once; below it, every folder is opened relative to its parent without following a link, so a
// link planted on the way is refused instead of followed, however deep the path (no PATH_MAX limit). Every write
// goes to a temporary file in the target's folder that is flushed and renamed over the target, so a crash leaves
// the old content or the new one, never a half-written file. A file that replaces an existing one keeps that file's
// permission bits; a vault file that holds a secret (`is_owner_only_vault_file`) is always left readable by its
// owner alone; a new file gets the usual mode (0666 less the process's umask).
//
// Not thread-safe; one pass owns its writer. Blocking calls.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "local/unique_fd.h"
#include "records/result.h"
#include "sync/expected_file.h"

namespace vault_sync {

// Where a new version of a vault file is to be renamed to: its folder (open), its name there, and the permission
// bits the new file must carry before the rename.
struct VaultFileTarget {
  UniqueFd folder;
  std::string name;
  mode_t mode = 0;
};

// What stands in the way of writing a vault file: nothing (the way exists, or is missing and gets created), a
// symbolic link on the way (one of its folders, or the file itself), something other than a folder where one of
// its folders goes (a file, say), or something other than a file under its own name (a folder, a pipe, a device).
struct WriteObstacle {
  enum Kind { None, Link, NotAFolder, Folder, NotAFile };
  Kind kind = None;
  std::filesystem::path at;  // what stands in the way, relative to the vault (empty for None)
};

// What the user is told of a remote change that `obstacle` keeps from being written (SyncError::Io naming what
// stands where, relative to the vault): "a symbolic link stands on the way to a synced file", "a file stands where a
// synced file's folder goes", "a folder stands where a synced file goes", "something other than a file stands where
// a synced file goes", each followed by " (path: <what stands there>)".
SyncError held_write_error(const WriteObstacle& obstacle);

class VaultWriter {
 public:
  // Opens the vault folder. Failure: SyncError::Io "<system text> (path: <vault>)".
  static Result<VaultWriter> open(const std::filesystem::path& vault);

  // Writes `bytes` to the vault file `relative` (plain names, "/" separated), creating missing folders. Failure:
  // SyncError::Io "<system text> (path: <vault>/<relative>)": a symbolic link on the way is "Too many levels of
  // symbolic links", a ".." or empty path "Invalid argument"; `relative` is then unchanged.
  Result<void> write(const std::filesystem::path& relative, std::span<const std::uint8_t> bytes) const;

  // The same, but only while the file is as `expected` says, checked once the new content is on disk, right before
  // it takes the name. True when written; false when the file changed meanwhile, which is then left as it is. A
  // file the write creates gets `mode_if_new` when given.
  Result<bool> write_if_unchanged(const std::filesystem::path& relative, std::span<const std::uint8_t> bytes,
                                  const ExpectedFile& expected, std::optional<mode_t> mode_if_new = std::nullopt) const;

  // Creates the missing folders of `relative` (unless `create_folders` is false: a missing one is then the
  // not-found error) and opens the one that will hold it, for a caller that places a finished file there by a
  // rename (after giving it `mode`: a replaced file's, else `mode_if_new` when given, else the usual one).
  // Failures as for `write`.
  Result<VaultFileTarget> prepare(const std::filesystem::path& relative, bool create_folders = true,
                                  std::optional<mode_t> mode_if_new = std::nullopt) const;

  // Removes the vault file `relative`; a missing file, a link on the way or any other failure leaves things as
  // they are, silently. A link at `relative` itself is removed as a name (its target is untouched).
  void remove(const std::filesystem::path& relative) const;

  // Removes the folder `relative` when it holds nothing but folders as empty (`remove_empty_folder_tree`), so that a
  // file can take its name; anything else, a link on the way or any failure leaves things as they are, silently.
  void remove_empty_folder(const std::filesystem::path& relative) const;

  // `remove`, but only while the file is as `expected` says, checked right before the removal. False when the file
  // was left because it changed; other failures are silent, as for `remove`.
  bool remove_if_unchanged(const std::filesystem::path& relative, const ExpectedFile& expected) const;

  // Whether a symbolic link stands on the way to `relative`: one of its folders that exists, or the file itself.
  // Failure: SyncError::Io of a folder that cannot be looked into (permission, I/O).
  Result<bool> runs_through_link(const std::filesystem::path& relative) const;

  // What stands in the way of writing `relative`, looking at its folders from the vault down and then at the file
  // itself, without following any link. Failure: SyncError::Io of a folder that cannot be looked into.
  Result<WriteObstacle> obstacle_to(const std::filesystem::path& relative) const;

  // The path shown in error texts: the vault path as given, joined with `relative`.
  std::filesystem::path shown(const std::filesystem::path& relative) const { return vault_ / relative; }

 private:
  VaultWriter(std::filesystem::path vault, UniqueFd root) : vault_(std::move(vault)), root_(std::move(root)) {}
  Result<UniqueFd> open_folder_of(const std::filesystem::path& relative, bool create) const;
  Result<bool> write_unless_changed(const std::filesystem::path& relative, std::span<const std::uint8_t> bytes,
                                    const ExpectedFile* expected, std::optional<mode_t> mode_if_new) const;

  std::filesystem::path vault_;
  UniqueFd root_;
};

// Whether the vault file `relative` ("/" form) holds a secret and is written readable by its owner alone:
// ".velmora/sync-config.json", which holds the bucket's secret key.
bool is_owner_only_vault_file(const std::filesystem::path& relative);

// The permission bits the writer gives a new vault file at `relative`: readable by its owner alone for a file that
// holds a secret, else 0666 less the process's umask.
mode_t new_vault_file_mode(const std::filesystem::path& relative);

}  // namespace vault_sync
