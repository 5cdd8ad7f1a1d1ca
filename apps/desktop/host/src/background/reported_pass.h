#pragma once
// One pass of a background task, reported to the windows in the event `sync-poll-status`:
// {"result":{…},"status":"success"} with the pass's counts and conflict copies, or
// {"error":"<display text>","status":"error"}, compact with sorted keys.

#include "app/app_handle.h"
#include "app/cancel_token.h"
#include "sync/sync_engine.h"

namespace velmora {

// Runs a pass with its reruns on `engine` (the caller holds the sync lock) and sends its outcome, unless `token`
// was cancelled meanwhile: a pass cut short by a stop reports nothing.
void run_reported_pass(const AppHandle& app, const CancelToken& token, const vault_sync::SyncEngine& engine);

}  // namespace velmora
