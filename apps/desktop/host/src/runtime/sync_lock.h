#pragma once
// The sync lock: one holder at a time, granted in the order of asking (first come, first served), guarding no
// data. Every sync pass, cloud reset and garbage collection holds it for its whole run. A waiter whose task is
// cancelled leaves the queue without ever holding the lock. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "runtime/cancel_token.h"

namespace velmora {

class SyncLock {
 public:
  // Holds the lock until destroyed. Movable, not copyable.
  class Guard {
   public:
    Guard(Guard&& other) noexcept : lock_(other.lock_) { other.lock_ = nullptr; }
    Guard& operator=(Guard&&) = delete;
    ~Guard();

   private:
    friend class SyncLock;
    explicit Guard(SyncLock* lock) : lock_(lock) {}
    SyncLock* lock_;
  };

  // Waits for the lock behind everyone who asked earlier. Nothing when `token` is cancelled first.
  std::optional<Guard> acquire(const CancelToken& token);
  // The lock when it is free and nobody waits; nothing otherwise.
  std::optional<Guard> try_acquire();
  // How many are waiting right now (for tests and diagnostics).
  std::size_t waiting() const;

 private:
  void release();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::uint64_t next_ticket_ = 0;
  std::deque<std::uint64_t> queue_;
};

}  // namespace velmora
