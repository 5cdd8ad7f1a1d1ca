#pragma once
// One pass of a background task, reported to the windows in the event `sync-poll-status`:
// {"result":{…},"status":"success"} with the pass's counts, conflict copies and held paths, or
// {"error":"<display text>","status":"error"}, compact with sorted keys.

#include <cstdint>

#include "background/pass_activity.h"
#include "runtime/app_handle.h"
#include "runtime/cancel_token.h"
#include "sync/sync_engine.h"

namespace velmora {

// Runs a pass with its reruns on `engine` (the caller holds the sync lock), telling its start through `activity`,
// and sends its outcome, unless `token` was cancelled meanwhile: a pass cut short by a stop reports nothing (and
// `activity` then tells the windows that the work ended). Whether the reported pass failed is kept in
// SyncPollerState, so that the poller's next cycle runs a pass whatever its change check finds: the windows learn
// that sync works again as soon as it does, also when nothing changed. True when the pass left vault files that
// were saved while it ran (`saved_during_pass`): a next pass, which merges them with what this one committed,
// should then come soon. Paths the pass held because something stands in their way or their content is missing
// (`held`) call for no sooner pass, and the pass does not count as failed: the next one would meet the same.
bool run_reported_pass(const AppHandle& app, const CancelToken& token, const vault_sync::SyncEngine& engine,
                       PassActivity& activity);

// Reports `error`, met on the bucket before any pass ran (the poller's change check), as a failed pass is reported:
// the windows hear it at once, and the poller's next cycle runs a pass. A pass now would only wait on the same
// bucket as long again before it told them.
void report_failure_before_pass(const AppHandle& app, const vault_sync::SyncError& error, PassActivity& activity);

// How soon the next pass of a background task comes after one that left files saved while it ran, unless the
// task's own period is shorter.
inline constexpr std::uint64_t kSecondsToPassAfterSavesDuringAPass = 1;

}  // namespace velmora
