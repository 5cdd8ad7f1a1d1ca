#pragma once
// A wake-up signal with one stored permit: `notify` wakes one waiter, or, when nobody waits, lets the next wait
// return at once. Several notifies before a wait count as one. Used as the poller's wake-up signal, shared between
// the poller task and `trigger_sync`. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/cancel_token.h"

namespace velmora {

class Notification {
 public:
  enum class WaitResult { Notified, TimedOut, Cancelled };

  void notify();

  // Waits for a permit, at most `timeout`, and returns early when `token` is cancelled. Consumes the permit.
  WaitResult wait_for(const CancelToken& token, std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool permit_ = false;
};

}  // namespace velmora
