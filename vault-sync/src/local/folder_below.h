#pragma once
// Opening a folder below an open folder without ever following a symbolic link: each component is opened relative
// to the one before it, so a folder swapped for a link on the way is refused, not gone through, however deep the
// path (no PATH_MAX limit). The one way both the sync pass and the desktop host's file service reach the folder of a
// file they are about to write. Blocking; no state; any thread.

#include <filesystem>
#include <system_error>

#include "local/unique_fd.h"
#include "records/result.h"

namespace vault_sync {

// The folder `relative` (plain names; empty for `root` itself) below the open folder `root`, as a new descriptor.
// With `create`, folders missing on the way are made (0777 less the umask). Failure, with nothing opened: a link on
// the way is ELOOP ("Too many levels of symbolic links"); an empty, "." or ".." component EINVAL; otherwise the
// system's error of the component that failed (ENOENT for a missing one without `create`, ENOTDIR for a file).
Result<UniqueFd, std::error_code> open_folder_below(int root, const std::filesystem::path& relative, bool create);

}  // namespace vault_sync
