#pragma once
// Reaching a folder of the file scope the way every operation that reads or changes it does: from the granted
// folder that holds it, one folder at a time, each opened relative to the one before and never through a link. A
// folder swapped for a link after the scope's check is then refused (ELOOP, "Too many levels of symbolic links"),
// never gone through to what lies outside; so is the granted folder itself, which must still be the folder granted.

#include <string>

#include "files/file_scope.h"
#include "local/unique_fd.h"
#include "records/result.h"

namespace velmora::files {

// The canonical folder `resolved` (`root.path` or below it), reached as above from the granted folder, which is
// opened at its path without following a link there and must be the folder the grant took (its identity), when one
// stood there then: a link at its place is ELOOP, another folder moved there ESTALE. With `create_folders`, folders
// missing on the way (the grant's own included, when none stood there at the grant) are made. Failure: the system's
// error number.
vault_sync::Result<vault_sync::UniqueFd, int> open_folder_from(const WalkRoot& root, const std::string& resolved,
                                                               bool create_folders);

}  // namespace velmora::files
