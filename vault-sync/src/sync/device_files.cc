/*
 * Holds one fixed list of paths that the listing and the membership test share, so the two cannot
 * disagree.
 */
#include "sync/device_files.h"

#include <algorithm>
#include <array>

namespace vault_sync {

std::span<const std::string_view> device_private_paths() {
  // Static storage, because the returned span still points into this array after the call.
  static constexpr std::array<std::string_view, 8> kFiles = {
      ".velmora/sync.key",         ".velmora/device-id",           ".velmora/sync-state.json",
      ".velmora/sync-hash-cache.json", ".velmora/change-journal.json", ".velmora/session-queue.json",
      ".velmora/sync-pending-merges.json", ".velmora/starter-notes.json"};
  return kFiles;
}

bool is_device_private_path(std::string_view path) {
  const auto files = device_private_paths();
  return std::find(files.begin(), files.end(), path) != files.end();
}

}  // namespace vault_sync
