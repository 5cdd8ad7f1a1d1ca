#pragma once
// This device's own sync files in ".velmora/": they describe this device alone and never travel. A remote entry
// naming one of them (another client's mistake, or a crafted manifest) is never written, deleted or settled here.

#include <span>
#include <string_view>

namespace vault_sync {

// The files, vault-relative in their canonical spelling: ".velmora/sync.key", ".velmora/device-id",
// ".velmora/sync-state.json", ".velmora/sync-hash-cache.json", ".velmora/change-journal.json",
// ".velmora/session-queue.json", ".velmora/sync-pending-merges.json" and ".velmora/starter-notes.json" (what
// seeding wrote into this vault, see pairing/starter_notes.h).
std::span<const std::string_view> device_private_paths();

// Is `path` one of `device_private_paths()`? Compared byte for byte: a remote path is used only in its canonical
// spelling (`is_safe_relative_path`), so no other text can name these files.
bool is_device_private_path(std::string_view path);

}  // namespace vault_sync
