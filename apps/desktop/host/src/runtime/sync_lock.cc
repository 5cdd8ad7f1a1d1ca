/*
 * Grants the lock by ticket: a waiter proceeds once nobody holds the lock and its own number heads
 * the queue.
 */
#include "runtime/sync_lock.h"

#include <algorithm>

namespace velmora {

SyncLock::Guard::~Guard() {
  if (lock_) lock_->release();
}

std::optional<SyncLock::Guard> SyncLock::acquire(const CancelToken& token) {
  const auto wake = token.on_cancel([this] {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  });
  std::optional<Guard> guard;
  {
    std::unique_lock lock(mutex_);
    const auto ticket = next_ticket_++;
    queue_.push_back(ticket);
    changed_.wait(lock, [&] { return token.cancelled() || (!held_ && queue_.front() == ticket); });
    // Erased by value because a cancelled waiter can leave from any position: with 4, 5, 6 queued,
    // cancelling 5 leaves 4, 6.
    queue_.erase(std::find(queue_.begin(), queue_.end(), ticket));
    if (!token.cancelled()) {
      held_ = true;
      guard.emplace(Guard(this));
    }
  }
  // Leaving the queue may put someone else at its head.
  changed_.notify_all();
  token.remove_on_cancel(wake);
  return guard;
}

std::optional<SyncLock::Guard> SyncLock::try_acquire() {
  std::lock_guard lock(mutex_);
  // A free lock with tickets still queued is refused too, so this call cannot overtake a waiter
  // that has yet to wake.
  if (held_ || !queue_.empty()) return std::nullopt;
  held_ = true;
  return Guard(this);
}

std::size_t SyncLock::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void SyncLock::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

}  // namespace velmora
