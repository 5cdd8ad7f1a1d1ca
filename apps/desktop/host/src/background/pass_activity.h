#pragma once
// What the windows are told of a background task's work on the bucket while it runs, in the event
// `sync-activity`, so that the sync indicator can say "Syncing…" while the bucket is being asked, however long it
// takes to answer: {"status":"checking"} when the poller begins its change check, {"status":"syncing"} when a pass
// begins (and again when it goes on after waiting), {"status":"waiting"} while a pass waits for another process's
// pass on the same vault, so that the indicator says so instead of what it said before, and {"status":"idle"} when
// the work ends without a `sync-poll-status` (the check found nothing to sync, or a stop cut the check or the pass
// short). A pass that ends tells its end in its own `sync-poll-status`.
// The events are sent only while the sync lock is held, so those of the poller and of the debounce task never
// interleave. Lives on the stack of the task, inside the sync lock's hold; not thread-safe.

#include <functional>

#include "runtime/app_handle.h"

namespace velmora {

inline constexpr const char* kSyncActivityEvent = "sync-activity";

class PassActivity {
 public:
  explicit PassActivity(const AppHandle& app) : app_(app) {}
  // Sends "idle" when work was told and no pass's outcome has been sent since.
  ~PassActivity();
  PassActivity(const PassActivity&) = delete;
  PassActivity& operator=(const PassActivity&) = delete;

  void checking();
  void syncing();
  void waiting();
  // What a pass's engine is told of its wait for another process's pass (`SyncEngine::on_lock_wait`): "waiting"
  // when it begins, "syncing" when the pass goes on. Told on the pass's thread, the task's own.
  std::function<void(bool waiting)> lock_wait_observer();
  // The pass's `sync-poll-status` went out: the work's end is told.
  void reported() { open_ = false; }

 private:
  void send(const char* status);

  const AppHandle& app_;
  bool open_ = false;
};

}  // namespace velmora
