/*
 * Callers queue by ticket under one mutex, and the front one goes once fewer slots are out than
 * `control_` allows. Each Slot carries the epoch and the count from its grant back to `control_`,
 * which may then change the limit for those still queued.
 */
#include "store/request_slots.h"

#include <algorithm>

namespace vault_sync {

void RequestSlots::Slot::leave(RequestOutcome outcome) {
  // Clearing the pointer first makes a repeated leave do nothing, as it does for a moved-from
  // Slot, so `in_flight_` drops once per grant.
  RequestSlots* slots = std::exchange(slots_, nullptr);
  if (slots == nullptr) return;
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - granted_);
  slots->leave(RequestObservation{epoch_, in_flight_, took, outcome});
}

std::optional<RequestSlots::Slot> RequestSlots::enter(const CancelSignal& cancel) {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  waiting_.push_back(ticket);
  while (waiting_.front() != ticket || in_flight_ >= control_.limit()) {
    if (cancel.cancelled()) {
      waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
      lock.unlock();
      changed_.notify_all();  // the next waiter may be first now
      return std::nullopt;
    }
    // The wait is bounded so that `cancel` is polled again even when no slot changes.
    changed_.wait_for(lock, std::chrono::milliseconds(100));
  }
  waiting_.pop_front();
  ++in_flight_;
  most_in_flight_ = std::max(most_in_flight_, in_flight_);
  Slot slot(*this, control_.epoch(), in_flight_);
  lock.unlock();
  changed_.notify_all();  // the next waiter may go too
  return slot;
}

void RequestSlots::leave(const RequestObservation& observation) {
  {
    std::lock_guard lock(mutex_);
    --in_flight_;
    control_.observe(observation);
  }
  changed_.notify_all();
}

std::size_t RequestSlots::limit() const {
  std::lock_guard lock(mutex_);
  return control_.limit();
}

std::size_t RequestSlots::most_in_flight() const {
  std::lock_guard lock(mutex_);
  return most_in_flight_;
}

}  // namespace vault_sync
