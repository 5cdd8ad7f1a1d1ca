#pragma once
// The slots of a store's content requests: a request waits for a slot, holds it while it is out, and tells on leaving
// how it ended; the number of slots follows `ConcurrencyControl` from those endings and their times. Waiters are
// served in the order they came. The callers keep as many requests ready as the most the number may reach, so
// that a raised number finds requests to send.
//
// Thread-safe: slots are taken and left from any thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "store/cancel_signal.h"
#include "store/concurrency_control.h"

namespace vault_sync {

class RequestSlots {
 public:
  // One request's place. Leaving it without `leave` (a request never sent) tells nothing of the store's pace.
  class Slot {
   public:
    Slot(Slot&& other) noexcept
        : slots_(std::exchange(other.slots_, nullptr)), epoch_(other.epoch_), in_flight_(other.in_flight_),
          granted_(other.granted_) {}
    Slot& operator=(Slot&&) = delete;
    Slot(const Slot&) = delete;
    ~Slot() { leave(RequestOutcome::Failed); }

    // Gives the slot back, with how its request ended and the time since it was granted.
    void leave(RequestOutcome outcome);

   private:
    friend class RequestSlots;
    Slot(RequestSlots& slots, std::uint64_t epoch, std::size_t in_flight)
        : slots_(&slots), epoch_(epoch), in_flight_(in_flight), granted_(std::chrono::steady_clock::now()) {}

    RequestSlots* slots_;
    std::uint64_t epoch_;
    std::size_t in_flight_;
    std::chrono::steady_clock::time_point granted_;
  };

  RequestSlots(std::size_t start, std::size_t most) : control_(start, most) {}
  RequestSlots(const RequestSlots&) = delete;
  RequestSlots& operator=(const RequestSlots&) = delete;

  // Waits for a slot: until fewer requests are out than the present number, and every earlier waiter has been
  // served. None when `cancel` fires first (noticed within 100 ms).
  std::optional<Slot> enter(const CancelSignal& cancel);

  // The present number, and the most it may reach.
  std::size_t limit() const;
  std::size_t most() const { return control_.most(); }
  // The most requests that were out at once so far.
  std::size_t most_in_flight() const;

 private:
  void leave(const RequestObservation& observation);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  ConcurrencyControl control_;
  std::size_t in_flight_ = 0;
  std::size_t most_in_flight_ = 0;
  std::deque<std::uint64_t> waiting_;
  std::uint64_t next_ticket_ = 0;
};

}  // namespace vault_sync
