#include "sync/device_files.h"

#include <array>

namespace vault_sync {

bool is_device_private_path(std::string_view path) {
  static constexpr std::array<std::string_view, 6> kFiles = {
      ".velmora/sync.key",         ".velmora/device-id",           ".velmora/sync-state.json",
      ".velmora/sync-hash-cache.json", ".velmora/change-journal.json", ".velmora/session-queue.json"};
  for (std::string_view file : kFiles)
    if (path == file) return true;
  return false;
}

}  // namespace vault_sync
