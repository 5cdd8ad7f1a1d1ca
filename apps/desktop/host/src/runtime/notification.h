#pragma once
// A wake-up signal with one stored permit: `notify` wakes one waiter, or, when nobody waits, lets the next wait
// return at once. Several notifies before a wait count as one. Used as the poller's wake-up signal, shared between
// the poller task and `trigger_sync`. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/task_clock.h"
#include "runtime/cancel_token.h"

namespace velmora {

class Notification {
 public:
  enum class WaitResult { Notified, TimedOut, Cancelled };

  void notify();

  // Waits for a permit until `clock` reaches `deadline` (never, when it has none), and returns early when `token`
  // is cancelled. Consumes the permit. A permit that is there when the deadline has also passed wins: a wake-up is
  // never lost to the timer.
  WaitResult wait_until(const CancelToken& token, const platform::TaskClock& clock,
                        platform::TaskClock::Deadline deadline);
  // The same for at most `timeout` of the steady clock; a timeout beyond what the clock can count never runs out.
  WaitResult wait_for(const CancelToken& token, std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool permit_ = false;
};

}  // namespace velmora
