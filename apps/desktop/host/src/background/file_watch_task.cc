#include "background/file_watch_task.h"

#include <memory>

#include "background/cancellable_engine.h"
#include "background/pass_activity.h"
#include "background/reported_pass.h"
#include "background/sync_inputs.h"
#include "background/watch_events.h"
#include "runtime/change_channel.h"

namespace velmora {
namespace {

void stop_locked(FileWatcherState& watchers) {
  if (auto watcher = watchers.take_watcher_task()) watcher->abort();
}

// What the debounce task owns from its start on. Dropping it ends the watching (the watch holds the channel's
// sender) and zeroes the key copy.
struct DebounceTask {
  AppHandle app;
  std::string vault_path;
  SyncInputs inputs;
  std::uint64_t debounce_secs;
  std::unique_ptr<platform::FileWatch> watch;
  ChangeChannel::Receiver changes;
};

// Waits for a change (unless `changed` already stands for one) and then for a quiet period after the last one.
// False when the task is to end: cancelled, or the channel closed.
bool wait_for_quiet_change(DebounceTask& task, const CancelToken& token, bool changed) {
  using Outcome = ChangeChannel::Receiver::Outcome;
  const platform::TaskClock& clock = task.app.clock();
  if (!changed && task.changes.receive(token, clock, std::nullopt) != Outcome::Message) return false;
  for (;;) {
    switch (task.changes.receive(token, clock, clock.deadline_after(task.debounce_secs))) {
      case Outcome::Message:
        continue;  // another change: the quiet period starts again
      case Outcome::TimedOut:
        return true;
      case Outcome::Closed:
      case Outcome::Cancelled:
        return false;
    }
  }
}

void watch_debounce_task(DebounceTask& task, const CancelToken& token) {
  const auto slot = task.app.state<FileWatcherState>().task_slot.acquire(token);
  if (!slot) return;
  // Files saved while a pass ran, which it left for the next one, count as a change of their own: whatever the
  // watch reports of them, the next pass comes one quiet period later.
  bool saves_left = false;
  while (wait_for_quiet_change(task, token, saves_left)) {
    const auto held = task.app.state<SyncKeyState>().sync_lock.acquire(token);
    if (!held) return;
    PassActivity activity(task.app);
    const CancellableEngine pass(&token, task.vault_path, task.inputs, activity.lock_wait_observer());
    saves_left = run_reported_pass(task.app, token, pass.engine(), activity);
  }
}

}  // namespace

vault_sync::Result<void, std::string> start_file_watcher(const AppHandle& app, const std::string& vault_path,
                                                         std::uint64_t debounce_secs) {
  FileWatcherState& watchers = app.state<FileWatcherState>();
  const auto serial = watchers.lock_start_stop();
  stop_locked(watchers);
  if (debounce_secs == 0) return {};
  auto inputs = read_sync_inputs(app.state<SyncKeyState>(), vault_path, kSyncRefusals);
  if (!inputs) return std::move(inputs).error();

  auto [sender, receiver] = ChangeChannel::open();
  auto signals = std::make_shared<const ChangeChannel::Sender>(std::move(sender));
  auto watch = app.file_watcher().watch(
      vault_path, [signals](const platform::WatchReport& report) { on_watch_event(*signals, report); });
  if (!watch) return std::move(watch).error();
  signals.reset();  // the watch's callback holds the sender now: the channel closes when the watching ends

  auto task = std::make_shared<DebounceTask>(
      DebounceTask{app, vault_path, std::move(*inputs), debounce_secs, std::move(*watch), std::move(receiver)});
  watchers.put_watcher_task(
      app.runtime().spawn([task](const CancelToken& token) { watch_debounce_task(*task, token); }));
  return {};
}

void stop_file_watcher(const AppHandle& app) {
  FileWatcherState& watchers = app.state<FileWatcherState>();
  const auto serial = watchers.lock_start_stop();
  stop_locked(watchers);
}

}  // namespace velmora
