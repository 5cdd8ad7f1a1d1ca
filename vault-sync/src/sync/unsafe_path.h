#pragma once
// The error of a remote path that would leave the vault folder.

#include <string>

#include "records/sync_error.h"

namespace vault_sync {

// SyncError::Manifest "unsafe path in remote manifest: <path>", the path quoted with backslash escapes; of a long
// path only its first kQuotedValueBytes bytes, followed by "… (<size> bytes)".
SyncError unsafe_remote_path(const std::string& path);

}  // namespace vault_sync
