/*
 * Keeps a wake-up as a flag under a mutex, so a notify that comes before the wait is not lost.
 */
#include "app/notification.h"

namespace velmora {

void Notification::notify() {
  {
    std::lock_guard lock(mutex_);
    permit_ = true;
  }
  changed_.notify_one();
}

Notification::WaitResult Notification::wait_for(const CancelToken& token, std::chrono::milliseconds timeout) {
  const auto wake = token.on_cancel([this] {
    // Taking the mutex keeps a cancel from slipping in between the waiter's check and its sleep.
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  });
  WaitResult result;
  {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return permit_ || token.cancelled(); });
    // Cancellation wins over a stored permit, which then stays for a later wait.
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

}  // namespace velmora
