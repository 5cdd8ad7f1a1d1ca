#pragma once
// The transfer phase of a pass: carries out the plan's uploads, downloads, local deletions and remote deletions,
// in this order. Content objects are written at once; manifest edits stay in `state.new_manifest`, vault changes
// are only staged, and objects that become unneeded are only listed, for the commit.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "records/result.h"
#include "sync/diff.h"
#include "sync/pass_state.h"

namespace vault_sync {

// Failures end the phase at once: a file read (SyncError::Io), a listing, HEAD, PUT or GET (SyncError::Store), sealing or
// opening (SyncError::Crypto), and a download or local deletion whose path would leave the vault
// (SyncError::Manifest "unsafe path in remote manifest: <quoted path>", checked for every download before the
// first one). Not failures: a file changed since the scan (its upload is skipped), a file gone since the scan
// (removed or renamed: its upload is skipped and its path held, with one line on standard error), a download whose
// content is gone from the bucket (`settle_unfetchable`), a download or local deletion where something stands in the
// way (`PassState::hold_if_blocked`).
Result<void> run_transfers(PassState& state, const SyncPlan& plan);

// Downloads go in batches of this many: a batch is fetched several at a time, then settled in plan order.
inline constexpr std::size_t kDownloadBatch = 1024;
// Workers of the downloads beyond the most requests the store keeps in flight: they open and flush fetched objects
// while the requests go on. At most this many open at once (each holds the working memory of one opening, well
// under a MiB).
inline constexpr std::size_t kOpeningWorkers = 8;

// Is `path` (normalised) ".velmora/today.json", whose versions are settled by their "date" member?
bool is_today_plan(const std::string& path);
// Does the local day plan win over `remote_bytes`: its "date" text sorts after the remote one, byte for byte
// (a missing date counts as the empty text)?
bool local_day_plan_is_later(std::string_view local_bytes, std::span<const std::uint8_t> remote_bytes);

}  // namespace vault_sync
