/*
 * Turns periods into deadlines and waits for them on the steady clock. Both deadline functions
 * first compare the period with the room left before the clock's last moment, because adding first
 * could overflow. A period that does not fit gives an empty deadline, and the wait then depends on
 * its predicate alone.
 */
#include "platform/task_clock.h"

namespace velmora::platform {
namespace {

class SteadyTaskClock final : public TaskClock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }

  bool wait_until(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, Deadline deadline,
                  const std::function<bool()>& ready) const override {
    if (!deadline) {
      changed.wait(lock, ready);
      return true;
    }
    return changed.wait_until(lock, *deadline, ready);
  }
};

}  // namespace

TaskClock::Deadline TaskClock::deadline_after(std::uint64_t seconds) const {
  const TimePoint start = now();
  // How many whole seconds still fit between now and the clock's last moment.
  const auto room = std::chrono::duration_cast<std::chrono::seconds>(TimePoint::max() - start).count();
  // The sign test comes first: a negative room cast to unsigned would look huge and let any period
  // through.
  if (room <= 0 || seconds >= static_cast<std::uint64_t>(room)) return std::nullopt;
  return start + std::chrono::seconds(static_cast<std::chrono::seconds::rep>(seconds));
}

TaskClock::Deadline TaskClock::deadline_in(std::chrono::milliseconds period) const {
  const TimePoint start = now();
  // A period of -5 ms gives `start` itself, not a moment in the past.
  if (period.count() <= 0) return start;
  const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(TimePoint::max() - start);
  if (period >= room) return std::nullopt;
  return start + period;
}

const TaskClock& steady_task_clock() {
  static const SteadyTaskClock clock;
  return clock;
}

}  // namespace velmora::platform
