#pragma once
// The clock the background tasks wait on: the poller's interval and the file watcher's quiet period. The program
// uses the steady clock (`steady_task_clock`); host tests put in a clock they move on by hand.
//
// Implementations are thread-safe and live longer than every task that waits on them.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace velmora::platform {

class TaskClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  // A moment to wait for; nothing means "never": a wait for it ends only by its other conditions.
  using Deadline = std::optional<TimePoint>;

  virtual ~TaskClock() = default;

  virtual TimePoint now() const = 0;

  // Blocks on `changed` until `ready()` holds or the clock has reached `deadline`. `lock` holds the mutex that
  // guards what `ready` reads and that whoever makes it true holds while notifying `changed`; it is held on entry
  // and on return. Returns `ready()`: true when the wait ended because it holds.
  virtual bool wait_until(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, Deadline deadline,
                          const std::function<bool()>& ready) const = 0;

  // now() plus `seconds`, or "never" when that moment lies beyond what the clock can count: a period too large
  // for the clock never runs out, rather than wrapping round into the past.
  Deadline deadline_after(std::uint64_t seconds) const;
  // The same for a period in milliseconds; a negative one is already due.
  Deadline deadline_in(std::chrono::milliseconds period) const;
};

// The steady clock; one instance for the whole process.
const TaskClock& steady_task_clock();

}  // namespace velmora::platform
