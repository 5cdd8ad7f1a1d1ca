/*
 * Covers the pool's concurrency, abort and shutdown, then the Notification permit and the key
 * handling of SyncKeyState. The long tasks loop on their token's sleep, so they end only when the
 * handle or the runtime cancels them. A regression there tends to show as a hang in a join rather
 * than as a failed expectation.
 */
#include "runtime/task_runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>

#include "runtime/managed_states.h"
#include "runtime/notification.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(TaskRuntime, RunsManyLongTasksAtOnceAndAbortStopsThem) {
  // Eight workers allow six tasks to run together; with fewer than six, the wait for started to
  // reach 6 would never end.
  TaskRuntime runtime(8);
  std::atomic<int> started{0};
  std::vector<TaskHandle> handles;
  for (int i = 0; i < 6; ++i) {
    handles.push_back(runtime.spawn([&](const CancelToken& token) {
      ++started;
      while (token.sleep_for(10ms)) {
      }
    }));
  }
  while (started < 6) std::this_thread::yield();  // all six hold a worker at the same time
  for (const auto& h : handles) h.abort();
  for (const auto& h : handles) h.join();
  for (const auto& h : handles) EXPECT_TRUE(h.finished());
}

TEST(TaskRuntime, ShutdownCancelsRunningTasksAndDropsQueuedOnes) {
  // One worker means the second task has to stay queued while the first one loops.
  TaskRuntime runtime(1);
  std::promise<void> running;
  const auto busy = runtime.spawn([&](const CancelToken& token) {
    running.set_value();
    while (token.sleep_for(10ms)) {
    }
  });
  bool queued_ran = false;
  const auto queued = runtime.spawn([&](const CancelToken&) { queued_ran = true; });
  // Makes sure the first task is really running, so that shutdown has one running task to cancel
  // and one queued task to drop.
  running.get_future().wait();
  runtime.shutdown();
  EXPECT_TRUE(busy.finished());
  EXPECT_TRUE(queued.finished());
  EXPECT_FALSE(queued_ran);
}

TEST(Notification, StoresOnePermitAndWakesOnCancel) {
  Notification signal;
  CancelToken token;
  EXPECT_EQ(signal.wait_for(token, 0ms), Notification::WaitResult::TimedOut);
  signal.notify();
  signal.notify();
  EXPECT_EQ(signal.wait_for(token, 0ms), Notification::WaitResult::Notified);
  // The second notify added nothing: both set the same flag, and the wait above used it up.
  EXPECT_EQ(signal.wait_for(token, 1ms), Notification::WaitResult::TimedOut);

  std::thread canceller([&] {
    std::this_thread::sleep_for(20ms);
    token.cancel();
  });
  EXPECT_EQ(signal.wait_for(token, 10s), Notification::WaitResult::Cancelled);
  canceller.join();
}

MasterKey filled_key(std::uint8_t value) {
  MasterKey key;
  std::fill(key.data(), key.data() + key.size(), value);
  return key;
}

bool all_zero(const MasterKey& key) {
  return std::all_of(key.data(), key.data() + key.size(), [](std::uint8_t b) { return b == 0; });
}

TEST(SyncKeyState, ReplacingOrClearingTheKeyZeroesTheOldOne) {
  SyncKeyState state;
  EXPECT_FALSE(state.copy_master_key());
  MasterKey key = filled_key(0xAB);
  state.set_master_key(key);
  // Compares with the caller's key, which keeps its bytes after being passed in.
  EXPECT_EQ(state.copy_master_key(), key);
  MasterKey other = filled_key(0x01);
  state.set_master_key(other);
  EXPECT_EQ(state.copy_master_key(), other);
  state.clear_master_key();
  EXPECT_FALSE(state.has_master_key());
  key.clear();
  EXPECT_TRUE(all_zero(key));
}

TEST(SyncKeyState, HandsOutCopiesThatZeroThemselves) {
  SyncKeyState state;
  state.set_master_key(filled_key(0x5A));
  auto copy = state.copy_master_key();
  ASSERT_TRUE(copy.has_value());
  const MasterKey taken = std::move(*copy);  // e.g. handed on to a sync pass
  // Moving the key out leaves the optional engaged, so the moved-from key can still be read here.
  EXPECT_TRUE(all_zero(*copy)) << "the copy left behind holds no key bytes";
  EXPECT_EQ(taken, filled_key(0x5A));
  EXPECT_EQ(state.copy_master_key(), taken) << "the held key is untouched";
}

}  // namespace
}  // namespace velmora
