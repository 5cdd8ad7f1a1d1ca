/*
 * Runs the same deadline checks on the manual and the steady clock through their common interface,
 * covering ordinary, zero, negative and oversized periods.
 */
#include "platform/task_clock.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/fake/manual_task_clock.h"

namespace velmora::platform {
namespace {

using namespace std::chrono_literals;

TEST(TaskClock, APeriodTooLargeForTheClockNeverEnds) {
  const fake::ManualTaskClock manual;
  for (const TaskClock* clock : {static_cast<const TaskClock*>(&manual), &steady_task_clock()}) {
    const auto start = clock->now();
    const auto five = clock->deadline_after(5);
    const auto asked = clock->now();
    ASSERT_TRUE(five.has_value());
    // Five seconds from the moment of asking, however long the asking took on a busy machine.
    EXPECT_GE(*five - start, 5s);
    // The steady clock moves between the calls, so the deadline is bracketed: at least 5 s after
    // the reading before it, at most 5 s after the reading taken once it was made.
    EXPECT_LE(*five - asked, 5s);
    const auto at_once = clock->deadline_after(0).value();
    EXPECT_LE(at_once, clock->now());
    // The smallest of these, 20,000,000,000 seconds, is about 634 years; a signed 64-bit count of
    // nanoseconds spans about 292.
    for (const std::uint64_t huge : {std::numeric_limits<std::uint64_t>::max(), std::uint64_t{1} << 63,
                                     std::uint64_t{20'000'000'000}}) {
      EXPECT_FALSE(clock->deadline_after(huge).has_value()) << huge;
    }
    // A century still fits.
    EXPECT_TRUE(clock->deadline_after(100ull * 365 * 24 * 3600).has_value());

    const auto negative = clock->deadline_in(-5ms).value();
    EXPECT_LE(negative, clock->now()) << "a negative period is due at once";
    const auto in_250 = clock->deadline_in(250ms);
    ASSERT_TRUE(in_250.has_value());
    EXPECT_GE(*in_250 - start, 250ms);
    EXPECT_FALSE(clock->deadline_in(std::chrono::milliseconds::max()).has_value());
  }
}

}  // namespace
}  // namespace velmora::platform
