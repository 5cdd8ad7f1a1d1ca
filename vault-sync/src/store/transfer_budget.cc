/*
 * Keeps `held_` equal to the sum of all shares: growing adds the difference to both under one
 * mutex, and giving back takes it off both. Waiters queue by ticket and sleep on `changed_`, which
 * is notified when bytes return or the queue moves. Growing a running transfer's share never
 * queues.
 */
#include "store/transfer_budget.h"

#include <algorithm>
#include <chrono>

#include "store/transfer_heap.h"

namespace vault_sync {

TransferBudget::TransferBudget(std::size_t capacity) : capacity_(capacity) { bound_heap_for_transfers(); }

void TransferBudget::Share::release() {
  if (budget_ != nullptr && bytes_ > 0) budget_->give_back(*this);
}

void TransferBudget::give_back(Share& share) {
  {
    std::lock_guard lock(mutex_);
    held_ -= share.bytes_;
    share.bytes_ = 0;
  }
  changed_.notify_all();
}

std::size_t TransferBudget::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

bool TransferBudget::fits(const Share& share, std::size_t bytes) const {
  const std::size_t others = held_ - share.bytes_;
  // Testing `bytes <= capacity_` first keeps the unsigned subtraction from wrapping. With a
  // capacity of 100 and others holding 60, 40 fits and 41 does not.
  return others == 0 || (bytes <= capacity_ && others <= capacity_ - bytes);
}

bool TransferBudget::acquire(Share& share, std::size_t bytes, const CancelSignal& cancel) {
  std::unique_lock lock(mutex_);
  share.budget_ = this;
  if (bytes <= share.bytes_) return true;
  const std::uint64_t ticket = next_ticket_++;
  waiting_.push_back(ticket);
  while (waiting_.front() != ticket || !fits(share, bytes)) {
    if (cancel.cancelled()) {
      waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
      lock.unlock();
      changed_.notify_all();  // the next waiter may be first now
      return false;
    }
    changed_.wait_for(lock, std::chrono::milliseconds(100));
  }
  waiting_.pop_front();
  held_ += bytes - share.bytes_;
  share.bytes_ = bytes;
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool TransferBudget::try_grow(Share& share, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  share.budget_ = this;
  if (bytes <= share.bytes_) return true;
  const bool alone = held_ == share.bytes_;
  // A lone holder may grow past queued waiters; beside others, a share may not overtake them.
  if (!alone && (!waiting_.empty() || !fits(share, bytes))) return false;
  held_ += bytes - share.bytes_;
  share.bytes_ = bytes;
  return true;
}

}  // namespace vault_sync
