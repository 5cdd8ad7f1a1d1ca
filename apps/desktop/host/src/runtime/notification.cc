/*
 * Turns notify calls into a single stored permit, which a waiter takes under mutex_ or gives up on
 * at cancellation or deadline.
 */
#include "runtime/notification.h"

namespace velmora {

void Notification::notify() {
  {
    std::lock_guard lock(mutex_);
    permit_ = true;
  }
  changed_.notify_one();
}

Notification::WaitResult Notification::wait_until(const CancelToken& token, const platform::TaskClock& clock,
                                                  platform::TaskClock::Deadline deadline) {
  // Taking mutex_ keeps a cancellation from falling between the waiter's check of the token and
  // its sleep, where the wake-up would be missed.
  const auto wake = token.on_cancel([this] {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  });
  WaitResult result;
  {
    std::unique_lock lock(mutex_);
    clock.wait_until(changed_, lock, deadline, [&] { return permit_ || token.cancelled(); });
    // Cancellation is tested first, so a cancelled wait leaves a stored permit for the next one.
    if (token.cancelled()) {
      result = WaitResult::Cancelled;
    } else if (permit_) {
      permit_ = false;
      result = WaitResult::Notified;
    } else {
      result = WaitResult::TimedOut;
    }
  }
  token.remove_on_cancel(wake);
  return result;
}

Notification::WaitResult Notification::wait_for(const CancelToken& token, std::chrono::milliseconds timeout) {
  const platform::TaskClock& clock = platform::steady_task_clock();
  return wait_until(token, clock, clock.deadline_in(timeout));
}

}  // namespace velmora
