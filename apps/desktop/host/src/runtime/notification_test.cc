/*
 * Exercises the permit, deadline and cancellation outcomes of Notification. Some waits run on a
 * manual clock, so the test decides when a deadline has passed, and others run on the steady clock
 * with a timeout too large to count. Helper threads deliver the notify or the cancel while the
 * main thread waits.
 */
#include "runtime/notification.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/fake/manual_task_clock.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Result = Notification::WaitResult;

TEST(Notification, NotifiesBeforeAWaitCountAsOneAndAreNeverLostToTheTimer) {
  Notification signal;
  fake::ManualTaskClock clock;
  const CancelToken token;
  const auto deadline = clock.deadline_after(5);
  signal.notify();
  signal.notify();
  clock.advance(10s);
  // The permit is still stored although the clock stands 10 s on, past the 5 s deadline; the
  // second wait finds it consumed and times out.
  EXPECT_EQ(signal.wait_until(token, clock, deadline), Result::Notified);  // both were ready: the wake-up wins
  EXPECT_EQ(signal.wait_until(token, clock, deadline), Result::TimedOut);
}

TEST(Notification, WakesAWaiterAndEndsForTheToken) {
  Notification signal;
  fake::ManualTaskClock clock;
  {
    const CancelToken token;
    std::thread waker([&] {
      ASSERT_TRUE(clock.wait_for_timed_waits(1));
      signal.notify();
    });
    EXPECT_EQ(signal.wait_until(token, clock, clock.deadline_after(60)), Result::Notified);
    waker.join();
  }
  {
    const CancelToken token;
    std::thread cancelling([&] {
      std::this_thread::sleep_for(20ms);
      token.cancel();
    });
    // Nothing advances the clock here, so only the cancellation can end this wait.
    EXPECT_EQ(signal.wait_until(token, clock, clock.deadline_after(UINT64_MAX)), Result::Cancelled);
    cancelling.join();
  }
}

TEST(Notification, AWaitTooLongForTheClockEndsOnlyByAWakeUpOrTheToken) {
  Notification signal;
  const CancelToken token;
  std::thread waking([&] {
    std::this_thread::sleep_for(20ms);
    signal.notify();
  });
  // If the huge timeout overflowed into a deadline in the past, this would return TimedOut
  // instead.
  EXPECT_EQ(signal.wait_for(token, std::chrono::milliseconds::max()), Result::Notified);
  waking.join();
  std::thread cancelling([&] {
    std::this_thread::sleep_for(20ms);
    token.cancel();
  });
  EXPECT_EQ(signal.wait_for(token, std::chrono::milliseconds::max()), Result::Cancelled);
  cancelling.join();
}

}  // namespace
}  // namespace velmora
