#include "store/concurrency_control.h"

#include <algorithm>

namespace vault_sync {

ConcurrencyControl::ConcurrencyControl(std::size_t start, std::size_t most)
    : limit_(std::clamp<std::size_t>(start, 1, std::max<std::size_t>(most, 1))), most_(std::max<std::size_t>(most, 1)) {}

void ConcurrencyControl::set_limit(std::size_t limit, Step step) {
  limit = std::clamp<std::size_t>(limit, 1, most_);
  last_step_ = step;
  window_.clear();
  saturated_ = false;
  if (limit == limit_) return;
  limit_ = limit;
  ++epoch_;
}

void ConcurrencyControl::observe(const RequestObservation& observation) {
  switch (observation.outcome) {
    case RequestOutcome::Failed:
      return;
    case RequestOutcome::Throttled:
      // Once per number: the other requests sent under it were asked too much of the same store.
      if (observation.epoch != epoch_) return;
      throttled_once_ = true;
      set_limit(limit_ / 2, Step::LoweredForThrottling);
      ++epoch_;  // even at 1: what was sent before this answer no longer counts
      return;
    case RequestOutcome::Answered:
      break;
  }
  if (observation.epoch != epoch_) return;
  window_.push_back(observation.took);
  saturated_ = saturated_ || observation.in_flight >= limit_;
  if (window_.size() >= std::max(limit_, kMinWindow)) decide();
}

void ConcurrencyControl::decide() {
  const auto middle = window_.begin() + static_cast<std::ptrdiff_t>(window_.size() / 2);
  std::nth_element(window_.begin(), middle, window_.end());
  const std::chrono::microseconds median = *middle;
  const bool saturated = saturated_;
  if (!best_) best_ = median;
  const double ratio = best_->count() > 0 ? static_cast<double>(median.count()) / static_cast<double>(best_->count())
                                          : (median.count() > 0 ? kSlowRatio + 1 : 1.0);
  if (ratio <= kFlatRatio) {
    best_ = std::min(*best_, median);
    if (!saturated) {
      set_limit(limit_, Step::None);  // nothing shows that more would be carried: a new window at the same number
      return;
    }
    const std::size_t step = throttled_once_ ? 1 : std::max<std::size_t>(1, limit_ / 2);
    set_limit(limit_ + step, Step::Raised);
    return;
  }
  if (ratio > kSlowRatio) {
    if (last_step_ == Step::LoweredForSlowness) {
      // Fewer requests did not bring the time back: it is the time requests take now.
      best_ = median;
      set_limit(limit_, Step::None);
      return;
    }
    set_limit(limit_ - std::max<std::size_t>(1, limit_ / 4), Step::LoweredForSlowness);
    return;
  }
  set_limit(limit_, Step::None);
}

}  // namespace vault_sync
