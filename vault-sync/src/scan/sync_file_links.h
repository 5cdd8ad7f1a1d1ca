#pragma once
// Whether a file of the vault is one of the sync files of its `.velmora` folder (`kSyncFiles`: this device's key,
// id and state, the bucket settings) under a second name: a hard link is the very same file, so whatever reads it
// reads that file. The scan and every later read of a vault file in a pass refuse such a file, as they refuse a
// symbolic link into `.velmora`. Blocking; no state; any thread.

#include <sys/stat.h>

#include <string_view>

#include "local/vault_root.h"

namespace vault_sync {

// Whether the file at vault path `place` ("/" form, where it lies after any link), examined as `status`, is the same
// file (device and inode) as one of the sync files standing in `vault`'s `.velmora` folder now under a name other
// than `place`. Only a file with more than one name is looked at further; a sync file reached only through a
// link, or missing, counts for none.
bool is_hard_link_to_sync_file(const VaultRoot& vault, std::string_view place, const struct stat& status);

}  // namespace vault_sync
