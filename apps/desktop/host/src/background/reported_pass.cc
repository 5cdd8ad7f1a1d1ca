/*
 * Turns a pass's outcome, or an error met before any pass, into a status event and the failure
 * flag the poller's next cycle reads.
 */
#include "background/reported_pass.h"

#include "records/command_results.h"

namespace velmora {

bool run_reported_pass(const AppHandle& app, const CancelToken& token, const vault_sync::SyncEngine& engine,
                       PassActivity& activity) {
  activity.syncing();
  const auto outcome = vault_sync::sync_with_retry(engine);
  // Checked before anything is recorded, so a stopped pass leaves the failure flag as it was.
  if (token.cancelled()) return false;
  const nlohmann::json payload = outcome ? vault_sync::sync_poll_status_success(*outcome)
                                         : vault_sync::sync_poll_status_error(outcome.error());
  app.state<SyncPollerState>().set_last_pass_failed(!outcome);
  app.events().emit("sync-poll-status", nlohmann::ordered_json(payload));
  activity.reported();
  // False for a failed pass, whatever it left behind.
  return outcome && outcome->saved_during_pass > 0;
}

void report_failure_before_pass(const AppHandle& app, const vault_sync::SyncError& error, PassActivity& activity) {
  app.state<SyncPollerState>().set_last_pass_failed(true);
  app.events().emit("sync-poll-status", nlohmann::ordered_json(vault_sync::sync_poll_status_error(error)));
  activity.reported();
}

}  // namespace velmora
