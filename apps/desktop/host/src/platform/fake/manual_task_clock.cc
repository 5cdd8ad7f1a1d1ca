/*
 * Keeps time as an atomic count of nanoseconds that advance() adds to, while timed waits poll that
 * count in short slices of real time.
 */
#include "platform/fake/manual_task_clock.h"

#include <thread>

namespace velmora::fake {

using namespace std::chrono_literals;

platform::TaskClock::TimePoint ManualTaskClock::now() const {
  return TimePoint(std::chrono::nanoseconds(elapsed_.load()));
}

bool ManualTaskClock::wait_until(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                                 Deadline deadline, const std::function<bool()>& ready) const {
  // Without a deadline the clock plays no part: the wait ends once ready() holds, and it isn't
  // counted.
  if (!deadline) {
    changed.wait(lock, ready);
    return true;
  }
  // Counted before the first check, so a wait that is ready at once counts too.
  ++timed_waits_begun_;
  while (!ready() && now() < *deadline) changed.wait_for(lock, 1ms);
  return ready();
}

void ManualTaskClock::advance(std::chrono::nanoseconds by) { elapsed_ += by.count(); }

bool ManualTaskClock::wait_for_timed_waits(int count, std::chrono::milliseconds limit) const {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (timed_waits_begun_.load() < count) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

}  // namespace velmora::fake
