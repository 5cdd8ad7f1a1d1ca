/*
 * Checks that a sleep ends by its time or by a cancel from a second thread, and that a cancelled
 * token no longer sleeps.
 */
#include "runtime/cancel_token.h"

#include <gtest/gtest.h>

#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(CancelToken, SleepsItsTimeOrUntilCancelledAndASleepTooLongForTheClockNeverRunsOut) {
  const CancelToken token;
  EXPECT_TRUE(token.sleep_for(1ms));
  // A negative duration is already due, which counts as the whole time having passed.
  EXPECT_TRUE(token.sleep_for(-1ms));
  std::thread cancelling([&] {
    std::this_thread::sleep_for(20ms);
    token.cancel();
  });
  EXPECT_FALSE(token.sleep_for(std::chrono::milliseconds::max()));
  cancelling.join();
  EXPECT_FALSE(token.sleep_for(1h)) << "a cancelled token still slept";
}

}  // namespace
}  // namespace velmora
