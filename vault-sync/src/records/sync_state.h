#pragma once
// What this device remembers of the last completed sync pass, the content of `.velmora/sync-state.json`. Plain
// value; the functions keep no state and are safe on any thread.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "records/manifest.h"
#include "records/result.h"
#include "records/text_pieces.h"
#include "records/utc_time.h"

namespace vault_sync {

struct SyncState {
  std::string device_id;
  Manifest last_synced_manifest;
  std::optional<UtcTime> last_sync_time;
  // Shard object key ("manifests/m0" … "manifests/m7") to its etag, without quotes.
  std::unordered_map<std::string, std::string> shard_etags;

  friend bool operator==(const SyncState&, const SyncState&) = default;
};

// Compact JSON: device_id, last_synced_manifest, last_sync_time (time text or null), shard_etags.
std::string serialize_sync_state(const SyncState& state);
// The same text, handed on in pieces (a large vault's state is never whole in memory while it is saved).
void write_sync_state(const SyncState& state, const TextPieces& emit);

// Reads a whole text holding one sync state. In the object form `last_sync_time` (also null) and `shard_etags`
// may be absent; in the array form the first three elements are required and the fourth may be left out.
// Failure: the reader's message followed by " at line L column C".
Result<SyncState, std::string> sync_state_from_json(std::string_view text);

}  // namespace vault_sync
