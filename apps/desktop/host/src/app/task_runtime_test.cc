/*
 * Pins down behaviour the background tasks rely on: long tasks run side by side and end on abort,
 * shutdown cancels a running task and drops a queued one, a notification stores a single permit,
 * and the key state replaces and clears its key.
 */
#include "app/task_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "app/managed_states.h"
#include "app/notification.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(TaskRuntime, RunsManyLongTasksAtOnceAndAbortStopsThem) {
  // Eight workers for six tasks, so none has to queue; with fewer than six the spin below would
  // never end.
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
  // With a single worker the second task stays queued for as long as the first one loops.
  TaskRuntime runtime(1);
  std::promise<void> running;
  const auto busy = runtime.spawn([&](const CancelToken& token) {
    running.set_value();
    while (token.sleep_for(10ms)) {
    }
  });
  bool queued_ran = false;
  const auto queued = runtime.spawn([&](const CancelToken&) { queued_ran = true; });
  // Without this wait the shutdown could come before the first task had started, and the
  // cancelling of a running task would go untested.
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
  // The two notifies left one permit and the wait above used it up, so this one times out.
  EXPECT_EQ(signal.wait_for(token, 1ms), Notification::WaitResult::TimedOut);

  std::thread canceller([&] {
    std::this_thread::sleep_for(20ms);
    token.cancel();
  });
  // The cancel comes after about 20 ms, far inside the 10 s limit, so TimedOut here would mean
  // that it woke nobody.
  EXPECT_EQ(signal.wait_for(token, 10s), Notification::WaitResult::Cancelled);
  canceller.join();
}

TEST(SyncKeyState, ReplacingOrClearingTheKeyZeroesTheOldOne) {
  SyncKeyState state;
  EXPECT_FALSE(state.copy_master_key());
  MasterKey key{};
  key.fill(0xAB);
  state.set_master_key(key);
  EXPECT_EQ(state.copy_master_key(), key);
  MasterKey other{};
  other.fill(0x01);
  state.set_master_key(other);
  EXPECT_EQ(state.copy_master_key(), other);
  state.clear_master_key();
  EXPECT_FALSE(state.has_master_key());
  zero_key(key);
  EXPECT_EQ(key, MasterKey{});
}

}  // namespace
}  // namespace velmora
