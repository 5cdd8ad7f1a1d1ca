#pragma once
// Reaching a folder of the file scope the way every operation that reads or changes it does: from the granted
// folder that holds it, one folder at a time, each opened relative to the one before and never through a link. A
// folder swapped for a link after the scope's check is then refused (ELOOP, "Too many levels of symbolic links"),
// never gone through to what lies outside.

#include <string>

#include "local/unique_fd.h"
#include "records/result.h"

namespace velmora::files {

// The canonical folder `resolved` (`root` or below it), reached as above from the granted folder `root`, which is
// opened by its own path, where it was granted; with `create_folders`, folders missing on the way (the grant's own
// included) are made. Failure: the system's error number.
vault_sync::Result<vault_sync::UniqueFd, int> open_folder_from(const std::string& root, const std::string& resolved,
                                                               bool create_folders);

}  // namespace velmora::files
