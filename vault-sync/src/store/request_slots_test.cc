// The slots of a store's content requests: no more go out than the present number, a left slot lets the next
// waiter go, a cancel ends a wait, and the endings move the number.

#include "store/request_slots.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace vault_sync {
namespace {

using namespace std::chrono_literals;

TEST(RequestSlots, NoMoreGoOutThanThePresentNumberAndALeftSlotLetsTheNextWaiterGo) {
  RequestSlots slots(2, 4);
  const CancelSignal cancel;
  auto first = slots.enter(cancel);
  auto second = slots.enter(cancel);
  ASSERT_TRUE(first && second);
  auto third = std::async(std::launch::async, [&] { return slots.enter(cancel); });
  // Still waiting a while later: both slots are out (however slowly the thread runs, it cannot have a slot).
  EXPECT_EQ(third.wait_for(200ms), std::future_status::timeout);
  first->leave(RequestOutcome::Answered);
  auto entered = third.get();
  EXPECT_TRUE(entered);
  EXPECT_EQ(slots.most_in_flight(), 2u);
}

TEST(RequestSlots, ACancelEndsAWaitWithoutASlot) {
  RequestSlots slots(1, 1);
  const CancelSignal cancel;
  auto held = slots.enter(cancel);
  ASSERT_TRUE(held);
  auto waiting = std::async(std::launch::async, [&] { return slots.enter(cancel); });
  cancel.cancel();
  EXPECT_FALSE(waiting.get());
}

TEST(RequestSlots, ThrottledAnswersLowerTheNumberAndAWindowOfFlatAnswersRaisesIt) {
  RequestSlots slots(4, 8);
  const CancelSignal cancel;
  {
    auto slot = slots.enter(cancel);
    ASSERT_TRUE(slot);
    slot->leave(RequestOutcome::Throttled);
  }
  EXPECT_EQ(slots.limit(), 2u);
  // A window of answers with both slots taken, all about as quick: the number rises by one (after a throttle).
  for (std::size_t i = 0; i < ConcurrencyControl::kMinWindow / 2; ++i) {
    auto a = slots.enter(cancel);
    auto b = slots.enter(cancel);
    ASSERT_TRUE(a && b);
    a->leave(RequestOutcome::Answered);
    b->leave(RequestOutcome::Answered);
  }
  EXPECT_EQ(slots.limit(), 3u);
  // A slot left unanswered (a request never sent) tells nothing.
  for (int i = 0; i < 20; ++i) (void)slots.enter(cancel);
  EXPECT_EQ(slots.limit(), 3u);
}

}  // namespace
}  // namespace vault_sync
