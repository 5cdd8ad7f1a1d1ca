/*
 * Recognises a second name of a sync file by comparing device and inode numbers.
 */
#include "scan/sync_file_links.h"

#include "state/sync_files.h"

namespace vault_sync {

bool is_hard_link_to_sync_file(const VaultRoot& vault, std::string_view place, const struct stat& status) {
  if (status.st_nlink < 2 || !S_ISREG(status.st_mode)) return false;
  for (const SyncFile& file : kSyncFiles) {
    // A sync file met under its own name must not match itself.
    if (file.path == place) continue;
    auto found = vault.find(file.path);
    if (found && !found->through_link && found->status.st_dev == status.st_dev &&
        found->status.st_ino == status.st_ino)
      return true;
  }
  return false;
}

}  // namespace vault_sync
