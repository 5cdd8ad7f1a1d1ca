#pragma once
// A TaskClock for tests that stands still until the test moves it on with advance(). Waiters look at it again
// every millisecond of real time, so a wait ends soon after the clock passes its deadline. Timed waits are counted
// as they begin, so a test can act only once a task has reached its next wait. Thread-safe.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/task_clock.h"

namespace velmora::fake {

class ManualTaskClock : public platform::TaskClock {
 public:
  TimePoint now() const override;
  bool wait_until(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, Deadline deadline,
                  const std::function<bool()>& ready) const override;

  void advance(std::chrono::nanoseconds by);
  // How many waits with a deadline have begun on this clock so far.
  int timed_waits_begun() const { return timed_waits_begun_.load(); }
  // Blocks until at least `count` waits with a deadline have begun; false after `limit` of real time without.
  bool wait_for_timed_waits(int count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

 private:
  std::atomic<std::chrono::nanoseconds::rep> elapsed_{0};
  mutable std::atomic<int> timed_waits_begun_{0};
};

}  // namespace velmora::fake
