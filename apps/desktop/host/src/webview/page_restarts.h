#pragma once
// How often a window's page that stopped (its web process crashed or ran out of memory) is loaded again: at once,
// a few times; a page that keeps stopping is not loaded over and over, the user is told instead.

#include <chrono>
#include <deque>

namespace velmora {

class PageRestarts {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxRestarts = 3;
  static constexpr std::chrono::minutes kPeriod{5};

  // Whether the page may be loaded again at `now`: fewer than kMaxRestarts restarts in the kPeriod before it. A
  // restart allowed is counted.
  bool take(Clock::time_point now);

 private:
  std::deque<Clock::time_point> recent_;
};

}  // namespace velmora
