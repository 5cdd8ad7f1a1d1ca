#pragma once
// What a sync pass or bucket clean-up of the host needs besides the vault folder: a copy of the master key held in
// memory and the vault's bucket settings. The background starts, `sync_now` and the clean-ups read them the same
// way and differ only in the texts they refuse with.

#include <string>

#include "records/result.h"
#include "records/sync_config.h"
#include "runtime/managed_states.h"

namespace velmora {

// What a caller answers when sync is locked, and when the vault has no readable settings.
struct RefusalTexts {
  const char* unlock_first;
  const char* not_configured;
};

// `sync_now` and the background starts.
inline constexpr RefusalTexts kSyncRefusals{"Call unlock_sync first before syncing.",
                                            "Sync not configured. Add R2 credentials in Settings \u2192 Sync."};
// `gc_blobs` and `reset_sync_cloud`.
inline constexpr RefusalTexts kCleanupRefusals{"Unlock sync first.", "Sync not configured."};

struct SyncInputs {
  MasterKey key;  // a copy; it zeroes itself when it goes
  vault_sync::SyncConfig config;
};

// Copies the key (none held: `unlock_first`), then reads `.velmora/sync-config.json` below `vault_path` (missing,
// unreadable or not UTF-8: `not_configured`) and parses it (the JSON reader's text). Holds the key lock only for
// the copy.
vault_sync::Result<SyncInputs, std::string> read_sync_inputs(const SyncKeyState& keys, const std::string& vault_path,
                                                             const RefusalTexts& texts);

}  // namespace velmora
