#include "commands/sync_commands.h"

#include <optional>

#include "background/cancellable_engine.h"
#include "background/file_watch_task.h"
#include "background/sync_inputs.h"
#include "background/sync_poller.h"
#include "records/command_results.h"
#include "runtime/managed_states.h"
#include "sync/bucket_cleanup.h"
#include "sync/sync_engine.h"

namespace velmora {
namespace {

constexpr const char* kCancelled = "sync cancelled: the application is closing";

// The sync lock, held for as long as this lives, and the inputs read once it was taken.
struct LockedInputs {
  SyncLock::Guard held;
  SyncInputs inputs;
};

// The opening every lock-holding command shares: the key and the settings are checked, the sync lock taken, and
// then both read again, so a command that waited behind a settings save or an unlock never runs with a key or a
// bucket that was replaced meanwhile (gone by then: the same refusal texts).
vault_sync::Result<LockedInputs, std::string> inputs_under_lock(const CommandContext& context,
                                                                const std::string& vault_path,
                                                                const RefusalTexts& texts) {
  SyncKeyState& keys = context.app.state<SyncKeyState>();
  if (auto before = read_sync_inputs(keys, vault_path, texts); !before) return std::move(before).error();
  // Only the process shutting down cancels the wait.
  const CancelToken no_cancel;
  std::optional<SyncLock::Guard> held = keys.sync_lock.acquire(context.cancel ? *context.cancel : no_cancel);
  if (!held) return std::string(kCancelled);
  auto inputs = read_sync_inputs(keys, vault_path, texts);
  if (!inputs) return std::move(inputs).error();
  return LockedInputs{std::move(*held), std::move(*inputs)};
}

// A clean-up's listing stop, set in SyncKeyState for as long as this lives (the clean-up holds the sync lock, so
// no other is set meanwhile).
class ListingStopSlot {
 public:
  explicit ListingStopSlot(SyncKeyState& keys) : keys_(keys) { keys_.set_listing_stop(stop_); }
  ~ListingStopSlot() { keys_.clear_listing_stop(); }
  ListingStopSlot(const ListingStopSlot&) = delete;
  ListingStopSlot& operator=(const ListingStopSlot&) = delete;
  const vault_sync::CancelSignal* stop() const { return &stop_; }

 private:
  SyncKeyState& keys_;
  vault_sync::CancelSignal stop_;
};

}  // namespace

CommandResult trigger_sync(const CommandContext& context) {
  if (auto signal = context.app.state<SyncPollerState>().wake_signal()) signal->notify();
  return Json(nullptr);
}

CommandResult set_auto_sync(const CommandContext& context, const std::string& vault_path, std::uint64_t interval_secs) {
  // Turning auto-sync off ends a clean-up's listing as closing does: one that never ends must not hold every later
  // sync of this device behind it.
  if (interval_secs == 0) context.app.state<SyncKeyState>().stop_listing();
  auto started = start_sync_poller(context.app, vault_path, interval_secs);
  if (!started) return command_error(std::move(started).error());
  return Json(nullptr);
}

CommandResult set_file_watch(const CommandContext& context, const std::string& vault_path,
                             std::uint64_t debounce_secs) {
  auto started = start_file_watcher(context.app, vault_path, debounce_secs);
  if (!started) return command_error(std::move(started).error());
  return Json(nullptr);
}

CommandResult sync_now(const CommandContext& context, const std::string& vault_path) {
  auto locked = inputs_under_lock(context, vault_path, kSyncRefusals);
  if (!locked) return command_error(std::move(locked).error());
  const CancellableEngine pass(context.cancel, vault_path, locked->inputs);
  auto result = vault_sync::sync_with_retry(pass.engine());
  if (!result) return command_error(result.error().display());
  return Json::parse(vault_sync::serialize_sync_result(*result));
}

CommandResult gc_blobs(const CommandContext& context, const std::string& vault_path) {
  auto locked = inputs_under_lock(context, vault_path, kCleanupRefusals);
  if (!locked) return command_error(std::move(locked).error());
  const CancellableEngine cleanup(context.cancel, vault_path, locked->inputs);
  const ListingStopSlot listing(context.app.state<SyncKeyState>());
  auto result = vault_sync::run_garbage_collection(cleanup.engine(), listing.stop());
  if (!result) return command_error(result.error().display());
  return Json::parse(vault_sync::serialize_gc_result(*result));
}

CommandResult reset_sync_cloud(const CommandContext& context, const std::string& vault_path) {
  // The lock is held from before the listing until after the pass: no other pass may see the bucket half cleared.
  auto locked = inputs_under_lock(context, vault_path, kCleanupRefusals);
  if (!locked) return command_error(std::move(locked).error());
  const CancellableEngine reset(context.cancel, vault_path, locked->inputs);
  const vault_sync::SyncEngine& engine = reset.engine();
  // Only the listing may be stopped: a clearing cut short would leave a bucket that names content it lacks.
  auto removed = [&] {
    const ListingStopSlot listing(context.app.state<SyncKeyState>());
    return vault_sync::clear_bucket(engine.store, listing.stop());
  }();
  if (!removed) return command_error(removed.error().display());
  auto forgotten = vault_sync::remove_sync_state_files(engine.vault);
  if (!forgotten) return command_error(forgotten.error());
  auto pass = vault_sync::sync_with_retry(engine);
  if (!pass) return command_error(pass.error().display());
  return Json::parse(vault_sync::serialize_reset_result({*removed, pass->uploaded}));
}

}  // namespace velmora
