/*
 * Answers whether a path or a bare name belongs to this device alone, by walking the `kSyncFiles`
 * table.
 */
#include "state/sync_files.h"

namespace vault_sync {

bool is_device_private_path(std::string_view path) {
  for (const SyncFile& file : kSyncFiles) {
    if (file.scope != SyncFileScope::DevicePrivate || !path.starts_with(file.path)) continue;
    // `.velmora/sync.keys` has `.velmora/sync.key` as a prefix, but an 's' follows it, so it does
    // not match.
    if (path.size() == file.path.size() || path[file.path.size()] == '/') return true;
  }
  return false;
}

bool is_device_private_name(std::string_view name) {
  for (const SyncFile& file : kSyncFiles)
    if (file.scope == SyncFileScope::DevicePrivate && file.name() == name) return true;
  return false;
}

}  // namespace vault_sync
