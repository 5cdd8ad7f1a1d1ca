/*
 * Checks ticket order and cancellation by holding the lock on the main thread while other threads
 * queue behind it.
 */
#include "runtime/sync_lock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace velmora {
namespace {

void wait_until_waiting(const SyncLock& lock, std::size_t count) {
  while (lock.waiting() != count) std::this_thread::yield();
}

TEST(SyncLock, GrantsTheLockInTheOrderOfAsking) {
  SyncLock lock;
  std::mutex order_mutex;
  std::vector<int> order;
  std::vector<std::thread> waiters;
  {
    auto held = lock.try_acquire();
    ASSERT_TRUE(held);
    for (int i = 0; i < 4; ++i) {
      waiters.emplace_back([&, i] {
        auto guard = lock.acquire(CancelToken());
        // The guard is still held here, so the recorded order is the order in which the lock was
        // granted.
        std::lock_guard l(order_mutex);
        order.push_back(i);
      });
      // Each thread must be queued before the next starts, or scheduling would decide the ticket
      // order. The holder is not counted, hence i + 1.
      wait_until_waiting(lock, static_cast<std::size_t>(i) + 1);
    }
    EXPECT_FALSE(lock.try_acquire());
  }
  for (auto& t : waiters) t.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(lock.try_acquire());
}

TEST(SyncLock, ACancelledWaiterLeavesTheQueueWithoutTheLock) {
  SyncLock lock;
  auto held = lock.try_acquire();
  CancelToken token;
  // Starts as true so that only a refused acquire can make the check below pass.
  bool got = true;
  std::thread waiter([&] { got = lock.acquire(token).has_value(); });
  wait_until_waiting(lock, 1);
  token.cancel();
  waiter.join();
  EXPECT_FALSE(got);
  EXPECT_EQ(lock.waiting(), 0u);
  held.reset();
  EXPECT_TRUE(lock.try_acquire());
}

}  // namespace
}  // namespace velmora
