#pragma once
// The bytes that transfers running side by side may hold in memory at once: a file read for upload with its sealed
// object, a downloaded object with its opened payload. Each transfer holds a share. It takes the share before it
// starts, as far as it knows its size, and may grow it while it runs (a download learns its size from the answer).
// A share that does not fit beside the others waits, before its transfer starts, in turn with the other waiters;
// a running transfer whose share cannot grow is refused at once, so it can step back and wait like the others.
// One transfer alone may always go beyond the capacity: a file larger than the budget still moves, only without
// company.
//
// Thread-safe: shares are taken, grown and dropped from any thread.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "store/cancel_signal.h"

namespace vault_sync {

class TransferBudget {
 public:
  // One transfer's holding. Dropping it (or `release`) gives its bytes back and wakes the waiters.
  class Share {
   public:
    Share() = default;
    explicit Share(TransferBudget& budget) : budget_(&budget) {}
    ~Share() { release(); }
    Share(Share&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.bytes_ = 0; }
    Share& operator=(Share&&) = delete;
    Share(const Share&) = delete;

    std::size_t bytes() const { return bytes_; }
    void release();

   private:
    friend class TransferBudget;
    TransferBudget* budget_ = nullptr;
    std::size_t bytes_ = 0;
  };

  // Also bounds how the heap keeps what transfers free (bound_heap_for_transfers), so that what the shares
  // hold is what the transfers keep resident.
  explicit TransferBudget(std::size_t capacity);
  TransferBudget(const TransferBudget&) = delete;
  TransferBudget& operator=(const TransferBudget&) = delete;

  std::size_t capacity() const { return capacity_; }
  // What the shares hold together now.
  std::size_t held() const;

  // Waits until `share` can hold `bytes`: until they fit beside what the other shares hold, or until no other share
  // holds anything, and until every share that began waiting earlier has been served. False, with `share`
  // unchanged, when `cancel` fires first (noticed within 100 ms). Precondition: `share` belongs to this budget.
  bool acquire(Share& share, std::size_t bytes, const CancelSignal& cancel);

  // Grows `share` to `bytes` without waiting. True when it already holds that much, when the bytes fit beside the
  // other shares and no share waits, or when no other share holds anything; false otherwise, `share` unchanged.
  bool try_grow(Share& share, std::size_t bytes);

 private:
  void give_back(Share& share);
  bool fits(const Share& share, std::size_t bytes) const;

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t held_ = 0;
  // Waiters in the order they came, by ticket; the first is served first.
  std::deque<std::uint64_t> waiting_;
  std::uint64_t next_ticket_ = 0;
};

// A transfer's place in a budget: its share, which grows to `bytes_per_body_byte` times the size of the body it
// receives (the body, and what its user holds while opening it).
struct BodyBudget {
  TransferBudget& budget;
  TransferBudget::Share& share;
  std::size_t bytes_per_body_byte = 1;
};

}  // namespace vault_sync
