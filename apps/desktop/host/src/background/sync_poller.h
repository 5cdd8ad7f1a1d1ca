#pragma once
// The interval poller: a background task that keeps an unlocked vault in sync. It runs a pass as soon as it
// starts, then every `interval` seconds asks the cheap change check whether the bucket or the vault changed and
// runs a pass only when one did (or the check failed on this device's side); a bucket that fails the check (an
// HTTP error, no answer in time) is reported at once as a failed pass is, and the next cycle runs a pass whatever
// it finds. `trigger_sync` wakes it for a pass at once, without the check. A pass that left vault files saved while it ran is followed by another within a second (or the
// interval, when shorter), without the check. Each cycle takes the sync lock, holds it through its check, pass and
// event, and lets it go before it waits, so `sync_now`, the clean-ups and the debounce task never wait a whole
// interval; waiters keep their order.
// Every pass, and every bucket failure of a check, is reported in `sync-poll-status`; a cycle without either reports
// nothing, and neither does work cut short by a stop. The task keeps the vault path, the settings and a copy of the key of its start; the copy is
// zeroed when the task ends.

#include <cstdint>
#include <string>

#include "records/result.h"
#include "runtime/app_handle.h"

namespace velmora {

// In this order: stops the running poller; an interval of 0 ends there, successfully. Otherwise copies the key
// ("Call unlock_sync first before syncing." when sync is locked), reads the vault's settings ("Sync not
// configured. Add R2 credentials in Settings → Sync." when they cannot be read, the JSON reader's text when they do
// not parse), stores a new wake-up signal and starts the poller, whose handle it stores. On failure no poller runs
// and the key copy is zeroed. An interval too large for the clock means the timer never fires: only wake-ups and
// the first cycle run passes. Starts and stops of the poller are serialised; the new task begins its first cycle
// only once the one it replaces has ended.
vault_sync::Result<void, std::string> start_sync_poller(const AppHandle& app, const std::string& vault_path,
                                                        std::uint64_t interval_secs);

// Takes the poller's handle out and aborts the task (it stops at its next wait or request, releasing the sync lock
// and zeroing its key copy, and sends no event for a pass it cut short), then drops the wake-up signal. Does not
// wait for the task to end. Nothing when no poller runs.
void stop_sync_poller(const AppHandle& app);

}  // namespace velmora
