// The decisions on how many content requests go out at once, fed observations (no clock, no store): flat times
// raise the number to the most, slowing times lower it, 429/503 halves it, and it stays within 1 and the most.

#include "store/concurrency_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vault_sync {
namespace {

using namespace std::chrono_literals;

// One window of answers at the present number, each taking `took`; with `saturated`, the slots were all taken.
void answer_window(ConcurrencyControl& control, std::chrono::microseconds took, bool saturated = true) {
  const std::size_t limit = control.limit();
  const std::uint64_t epoch = control.epoch();
  const std::size_t answers = std::max(limit, ConcurrencyControl::kMinWindow);
  for (std::size_t i = 0; i < answers && control.epoch() == epoch; ++i)
    control.observe({epoch, saturated ? limit : limit / 2, took, RequestOutcome::Answered});
}

void throttle(ConcurrencyControl& control) {
  control.observe({control.epoch(), control.limit(), 5ms, RequestOutcome::Throttled});
}

// What happens to the number, step by step.
struct Step {
  enum Kind { Flat, Slow, Throttle, Unsaturated } kind;
  std::chrono::microseconds took = 100ms;
};

TEST(ConcurrencyControl, TheNumberFollowsTheTimesAndTheStoresAnswers) {
  const struct {
    const char* what;
    std::size_t start, most;
    std::vector<Step> steps;
    std::vector<std::size_t> limits;  // the number after each step
  } cases[] = {
      {"flat times raise it by half again up to the most, and it stays there",
       8, 32,
       {{Step::Flat}, {Step::Flat}, {Step::Flat}, {Step::Flat}, {Step::Flat}, {Step::Flat}},
       {12, 18, 27, 32, 32, 32}},
      {"times a little slower than the best hold it",
       8, 32,
       {{Step::Flat, 100ms}, {Step::Flat, 140ms}, {Step::Flat, 150ms}},
       {12, 12, 12}},
      {"slowing times lower it by a quarter",
       8, 32,
       {{Step::Flat, 100ms}, {Step::Flat, 100ms}, {Step::Slow, 200ms}},
       {12, 18, 14}},
      {"a slowdown that fewer requests do not cure becomes the measure: the number holds, then rises again",
       16, 32,
       {{Step::Flat, 100ms}, {Step::Slow, 300ms}, {Step::Slow, 300ms}, {Step::Flat, 300ms}},
       {24, 18, 18, 27}},
      {"a 429 or 503 halves it at once, and after one it rises by one at a time",
       8, 32,
       {{Step::Flat}, {Step::Throttle}, {Step::Flat}, {Step::Flat}, {Step::Throttle}},
       {12, 6, 7, 8, 4}},
      {"it never goes below one",
       2, 32,
       {{Step::Flat, 100ms}, {Step::Throttle}, {Step::Throttle}, {Step::Slow, 1s}, {Step::Slow, 1s}},
       {3, 1, 1, 1, 1}},
      {"it never goes above the most, however it starts",
       64, 4,
       {{Step::Flat}, {Step::Flat}},
       {4, 4}},
      {"a number not used in full is not raised",
       8, 32,
       {{Step::Unsaturated}, {Step::Unsaturated}, {Step::Flat}},
       {8, 8, 12}},
      {"one at a time stays one at a time",
       1, 1,
       {{Step::Flat}, {Step::Throttle}, {Step::Flat}},
       {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConcurrencyControl control(c.start, c.most);
    ASSERT_EQ(c.steps.size(), c.limits.size());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      switch (step.kind) {
        case Step::Flat:
        case Step::Slow:
          answer_window(control, step.took);
          break;
        case Step::Unsaturated:
          answer_window(control, step.took, false);
          break;
        case Step::Throttle:
          throttle(control);
          break;
      }
      EXPECT_EQ(control.limit(), c.limits[i]) << "after step " << i;
      EXPECT_GE(control.limit(), 1u);
      EXPECT_LE(control.limit(), control.most());
    }
  }
}

TEST(ConcurrencyControl, OnlyAnswersToRequestsSentUnderThePresentNumberCount) {
  ConcurrencyControl control(8, 32);
  const std::uint64_t first = control.epoch();
  answer_window(control, 100ms);
  ASSERT_EQ(control.limit(), 12u);
  ASSERT_NE(control.epoch(), first);
  // Late answers to requests sent at 8, however slow, decide nothing at 12.
  for (int i = 0; i < 100; ++i) control.observe({first, 8, 10s, RequestOutcome::Answered});
  EXPECT_EQ(control.limit(), 12u);
  // Nor does a late 503: the number was lowered for it already, or it came from an earlier one.
  control.observe({first, 8, 10ms, RequestOutcome::Throttled});
  EXPECT_EQ(control.limit(), 12u);
  // Failures without an answer say nothing of the store's pace.
  for (int i = 0; i < 100; ++i) control.observe({control.epoch(), 12, 10s, RequestOutcome::Failed});
  EXPECT_EQ(control.limit(), 12u);
  answer_window(control, 100ms);
  EXPECT_EQ(control.limit(), 18u);
}

TEST(ConcurrencyControl, ADecisionWaitsForAWholeWindowOfAnswers) {
  ConcurrencyControl control(8, 32);
  for (std::size_t i = 0; i + 1 < ConcurrencyControl::kMinWindow; ++i)
    control.observe({control.epoch(), 8, 100ms, RequestOutcome::Answered});
  EXPECT_EQ(control.limit(), 8u);
  control.observe({control.epoch(), 8, 100ms, RequestOutcome::Answered});
  EXPECT_EQ(control.limit(), 12u);
  // At 12, eleven answers are not yet a window.
  for (int i = 0; i < 11; ++i) control.observe({control.epoch(), 12, 100ms, RequestOutcome::Answered});
  EXPECT_EQ(control.limit(), 12u);
}

}  // namespace
}  // namespace vault_sync
