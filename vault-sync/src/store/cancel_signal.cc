/*
 * Keeps one mutex-guarded flag, shared by all copies of a signal, and a condition variable that
 * ends waits early when the flag is set.
 */
#include "store/cancel_signal.h"

#include <condition_variable>
#include <mutex>

namespace vault_sync {

struct CancelSignal::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool cancelled = false;
};

CancelSignal::CancelSignal() : state_(std::make_shared<State>()) {}

void CancelSignal::cancel() const {
  {
    std::lock_guard lock(state_->mutex);
    state_->cancelled = true;
  }
  state_->changed.notify_all();
}

bool CancelSignal::cancelled() const {
  std::lock_guard lock(state_->mutex);
  return state_->cancelled;
}

bool CancelSignal::wait_for(std::chrono::milliseconds duration) const {
  std::unique_lock lock(state_->mutex);
  // The predicate is checked before sleeping and after spurious wakeups, so an earlier cancel
  // returns false at once.
  return !state_->changed.wait_for(lock, duration, [this] { return state_->cancelled; });
}

}  // namespace vault_sync
