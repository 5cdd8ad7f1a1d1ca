#pragma once
// This device's own sync files in ".velmora/": they describe this device alone and never travel. A remote entry
// naming one of them (another client's mistake, or a crafted manifest) is never written, deleted or settled here.

#include <string_view>

namespace vault_sync {

// Is `path` (normalised, vault-relative) one of ".velmora/sync.key", ".velmora/device-id",
// ".velmora/sync-state.json", ".velmora/sync-hash-cache.json", ".velmora/change-journal.json",
// ".velmora/session-queue.json" and ".velmora/sync-pending-merges.json"?
bool is_device_private_path(std::string_view path);

}  // namespace vault_sync
