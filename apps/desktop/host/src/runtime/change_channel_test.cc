/*
 * Exercises the channel's single slot and the four outcomes of a receive. The first two tests stay
 * on one thread and use deadlines that are already due, so their receives need not block. The last
 * test has a second thread end the wait by moving the clock, destroying the sender or cancelling
 * the token.
 */
#include "runtime/change_channel.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/fake/manual_task_clock.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Outcome = ChangeChannel::Receiver::Outcome;

TEST(ChangeChannel, HoldsOneMessageAndDropsTheRest) {
  auto [sender, receiver] = ChangeChannel::open();
  const fake::ManualTaskClock clock;
  const CancelToken token;
  EXPECT_TRUE(sender.try_send());
  EXPECT_FALSE(sender.try_send());  // one is pending: this one is dropped
  // With the deadline at the present moment, the first receive takes the message and the second
  // finds the slot empty and times out.
  EXPECT_EQ(receiver.receive(token, clock, clock.now()), Outcome::Message);
  EXPECT_EQ(receiver.receive(token, clock, clock.now()), Outcome::TimedOut);
  EXPECT_TRUE(sender.try_send());
}

TEST(ChangeChannel, AMessageWaitingWhenTheDeadlineIsDueWins) {
  auto [sender, receiver] = ChangeChannel::open();
  fake::ManualTaskClock clock;
  const CancelToken token;
  // The deadline lies at 2 s and the clock moves on 5 s, so it is 3 s overdue when the message is
  // sent.
  const auto deadline = clock.deadline_after(2);
  clock.advance(5s);
  sender.try_send();
  EXPECT_EQ(receiver.receive(token, clock, deadline), Outcome::Message);
}

TEST(ChangeChannel, EndsWithTheClockTheSenderOrTheToken) {
  fake::ManualTaskClock clock;
  {
    auto [sender, receiver] = ChangeChannel::open();
    const CancelToken token;
    std::thread later([&] {
      // Moving the clock before the main thread has computed its deadline would put that deadline
      // 2 s beyond the moved clock, and nothing would then end the receive.
      ASSERT_TRUE(clock.wait_for_timed_waits(1));
      clock.advance(2s);
    });
    EXPECT_EQ(receiver.receive(token, clock, clock.deadline_after(2)), Outcome::TimedOut);
    later.join();
  }
  {
    auto [sender, receiver] = ChangeChannel::open();
    const CancelToken token;
    std::thread closing([sender = std::move(sender)]() mutable {
      std::this_thread::sleep_for(20ms);
      // The sender now belongs to this local, so the channel closes as the body ends, while the
      // main thread keeps only the receiver.
      ChangeChannel::Sender gone = std::move(sender);
    });
    EXPECT_EQ(receiver.receive(token, clock, std::nullopt), Outcome::Closed);
    closing.join();
  }
  {
    auto [sender, receiver] = ChangeChannel::open();
    const CancelToken token;
    std::thread cancelling([&] {
      std::this_thread::sleep_for(20ms);
      token.cancel();
    });
    // A deadline too far for the clock to count waits for ever; only the token ends it.
    EXPECT_EQ(receiver.receive(token, clock, clock.deadline_after(UINT64_MAX)), Outcome::Cancelled);
    cancelling.join();
  }
}

}  // namespace
}  // namespace velmora
