#include "background/sync_poller.h"

#include <memory>

#include "background/cancellable_engine.h"
#include "background/pass_activity.h"
#include "background/reported_pass.h"
#include "background/sync_inputs.h"
#include "runtime/notification.h"
#include "sync/pending_changes.h"

namespace velmora {
namespace {

// Aborts and takes out the running poller; the caller holds the start/stop lock.
void stop_locked(SyncPollerState& polls) {
  if (auto poller = polls.take_poller_task()) poller->abort();
  polls.clear_wake_signal();
}

// What the poller owns from its start on.
struct PollerTask {
  AppHandle app;
  std::string vault_path;
  SyncInputs inputs;
  std::uint64_t interval_secs;
  std::shared_ptr<Notification> wake;
};

// How a cycle ended.
enum class Cycle { Cancelled, Done, SavesLeft };

// Holds the sync lock for one cycle: the change check unless `forced` or the last reported pass failed, then the
// pass and its event when due. SavesLeft when the pass left vault files saved while it ran.
Cycle run_cycle(const PollerTask& task, const CancelToken& token, bool forced) {
  const auto held = task.app.state<SyncKeyState>().sync_lock.acquire(token);
  if (!held) return Cycle::Cancelled;
  // Told while the lock is held, and ended (unless a pass reported) before it is let go.
  PassActivity activity(task.app);
  const CancellableEngine pass(&token, task.vault_path, task.inputs, activity.lock_wait_observer());
  // After a failure only a pass can tell that sync works again: the check would find nothing changed and leave
  // the error standing.
  bool due = forced || task.app.state<SyncPollerState>().last_pass_failed();
  if (!due) {
    activity.checking();
    const auto pending = vault_sync::has_pending_changes(pass.engine());
    if (token.cancelled()) return Cycle::Cancelled;
    // A bucket that failed the check (refused it, or did not answer in time) is told at once; the next cycle's pass
    // tells when it answers again. Any other failed check runs the pass, which reports its own outcome.
    if (!pending && pending.error().kind() == vault_sync::SyncError::Store) {
      report_failure_before_pass(task.app, pending.error(), activity);
      return Cycle::Done;
    }
    due = !pending || *pending;
  }
  const bool saves_left = due && !token.cancelled() && run_reported_pass(task.app, token, pass.engine(), activity);
  if (token.cancelled()) return Cycle::Cancelled;
  return saves_left ? Cycle::SavesLeft : Cycle::Done;
}

void sync_poller_task(const PollerTask& task, const CancelToken& token) {
  // The poller this one replaces may still be unwinding; the two never run side by side.
  const auto slot = task.app.state<SyncPollerState>().task_slot.acquire(token);
  if (!slot) return;
  const platform::TaskClock& clock = task.app.clock();
  bool forced = true;
  for (;;) {
    const Cycle cycle = run_cycle(task, token, forced);
    if (cycle == Cycle::Cancelled) return;
    // Files saved while the pass ran wait for the next one, which merges them with what this one committed: it
    // comes soon, whatever the interval.
    const bool soon = cycle == Cycle::SavesLeft && kSecondsToPassAfterSavesDuringAPass < task.interval_secs;
    // The timer starts when the wait does. A wake-up that arrives while the timer also runs out is not lost.
    const auto wait = soon ? kSecondsToPassAfterSavesDuringAPass : task.interval_secs;
    switch (task.wake->wait_until(token, clock, clock.deadline_after(wait))) {
      case Notification::WaitResult::Cancelled:
        return;
      case Notification::WaitResult::Notified:
        forced = true;
        break;
      case Notification::WaitResult::TimedOut:
        forced = cycle == Cycle::SavesLeft;
        break;
    }
  }
}

}  // namespace

vault_sync::Result<void, std::string> start_sync_poller(const AppHandle& app, const std::string& vault_path,
                                                        std::uint64_t interval_secs) {
  SyncPollerState& polls = app.state<SyncPollerState>();
  const auto serial = polls.lock_start_stop();
  stop_locked(polls);
  if (interval_secs == 0) return {};
  auto inputs = read_sync_inputs(app.state<SyncKeyState>(), vault_path, kSyncRefusals);
  if (!inputs) return std::move(inputs).error();

  auto wake = std::make_shared<Notification>();
  polls.set_wake_signal(wake);
  auto task = std::make_shared<const PollerTask>(PollerTask{app, vault_path, std::move(*inputs), interval_secs, wake});
  polls.put_poller_task(app.runtime().spawn([task](const CancelToken& token) { sync_poller_task(*task, token); }));
  return {};
}

void stop_sync_poller(const AppHandle& app) {
  SyncPollerState& polls = app.state<SyncPollerState>();
  const auto serial = polls.lock_start_stop();
  stop_locked(polls);
}

}  // namespace velmora
