// Stopping background sync while a pass waits for the bucket, at several requests of the pass and by each way of
// stopping, and closing the program during a clean-up: the lock comes free at once, a command queued behind the
// pass runs (with the key and settings current by then), the cut-short pass reports nothing and its task ends.
// The held request gets no answer until the round is over, so only the stop can free the lock early; the store's
// 30 s stall limit would free it too, much later, which the printed bounds tell apart.

#include <gtest/gtest.h>

#include <functional>

#include "app/close_listener.h"
#include "app/shutdown.h"
#include "background/background_sync_fixture.h"
#include "store/object_requests.h"
#include "support/time_bound.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vault_sync::testing::took_less_than;

class BackgroundStopOnMoto : public BackgroundSyncTest {
 protected:
  // Waits until nobody waits for the sync lock any more: the command queued behind the pass has taken it.
  bool queue_emptied_within(std::chrono::milliseconds limit) {
    const auto give_up = Clock::now() + limit;
    while (app_.states.get<SyncKeyState>().sync_lock.waiting() != 0) {
      if (Clock::now() > give_up) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  bool ended_within(const TaskHandle& task, std::chrono::milliseconds limit) {
    const auto give_up = Clock::now() + limit;
    while (!task.finished()) {
      if (Clock::now() > give_up) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }
};

TEST_F(BackgroundStopOnMoto, AStopAtAnyRequestOfAPassFreesTheLockAtOnceAndReportsNothing) {
  // How many requests a pass that uploads one note sends.
  ASSERT_EQ(call("set_auto_sync", {{"vaultPath", vault_.string()}, {"intervalSecs", 3600}}).value(), Json(nullptr));
  ASSERT_TRUE(wait_for_statuses(1));
  ASSERT_TRUE(clock_.wait_for_timed_waits(1));
  save_file("notes/probe.md", "probe");
  proxy_->reset_count();
  ASSERT_TRUE(call("trigger_sync", nullptr));
  ASSERT_TRUE(wait_for_statuses(2));
  const int requests = proxy_->requests();
  ASSERT_GT(requests, 10);
  ASSERT_TRUE(call("set_auto_sync", {{"vaultPath", vault_.string()}, {"intervalSecs", 0}}));
  const std::size_t events = statuses().size();

  struct Stop {
    const char* how;
    std::function<void()> stop;
    const char* queued_answer;  // what the sync_now queued behind the pass answers; empty: a result
  };
  const Stop stops[] = {
      {"a window's close request", [&] { on_close_requested(app_.handle, "main", WindowEventKind::CloseRequested); },
       ""},
      {"set_auto_sync 0",
       [&] { ASSERT_TRUE(call("set_auto_sync", {{"vaultPath", vault_.string()}, {"intervalSecs", 0}})); }, ""},
      // The queued command reads the key again once it holds the lock: it is gone by then.
      {"forget_keychain_key", [&] { ASSERT_TRUE(call("forget_keychain_key", vault_args())); },
       "Call unlock_sync first before syncing."},
  };
  int round = 0;
  for (const int k : {1, requests / 3, 2 * requests / 3, requests}) {
    {
      const Stop& s = stops[round % 3];
      SCOPED_TRACE(::testing::Message() << s.how << " at request " << k << " of " << requests);
      ++round;
      save_file("notes/round-" + std::to_string(round) + ".md", "note " + std::to_string(round) + " to upload");
      proxy_->reset_count();
      proxy_->hold_request(k);
      ASSERT_TRUE(call("set_auto_sync", {{"vaultPath", vault_.string()}, {"intervalSecs", 3600}}));
      ASSERT_TRUE(proxy_->wait_until_held(20));
      const TaskHandle poller = *app_.states.get<SyncPollerState>().take_poller_task();
      app_.states.get<SyncPollerState>().put_poller_task(poller);
      auto queued = call_later("sync_now", vault_args());
      while (app_.states.get<SyncKeyState>().sync_lock.waiting() == 0) std::this_thread::yield();

      const auto stopped_at = Clock::now();
      s.stop();
      ASSERT_TRUE(queue_emptied_within(20s)) << "the lock stayed held after the stop";
      // Measured to the moment the queued command holds the lock, not to its answer: that is a whole pass of its own.
      EXPECT_TRUE(took_less_than("lock free after the stop", Clock::now() - stopped_at, 10s));
      ASSERT_EQ(queued.wait_for(60s), std::future_status::ready) << "the queued command never answered";
      const CommandResult answer = queued.get();
      if (*s.queued_answer) {
        EXPECT_EQ(answer.error(), s.queued_answer);
      } else {
        EXPECT_TRUE(answer) << answer.error();
      }
      EXPECT_TRUE(ended_within(poller, 20s)) << "the poller did not end";
      EXPECT_EQ(statuses().size(), events) << "the pass cut short sent an event";
      proxy_->release();
      app_.states.get<SyncKeyState>().set_master_key(key_);
    }
  }
}

TEST_F(BackgroundStopOnMoto, ClosingDuringACleanUpEndsItWithinASecondOrSo) {
  const vault_sync::R2Store store = store_maker()();
  ASSERT_TRUE(vault_sync::put_object(store, "content/sha256:" + std::string(64, '1'), std::vector<std::uint8_t>{1}));
  proxy_->reset_count();
  proxy_->hold_request(1);
  auto collecting = call_later("gc_blobs", vault_args());
  ASSERT_TRUE(proxy_->wait_until_held(20));
  const auto closing_at = Clock::now();
  shut_down_background_work(app_.handle);
  EXPECT_TRUE(took_less_than("shut-down during a held clean-up", Clock::now() - closing_at, 10s));
  ASSERT_EQ(collecting.wait_for(20s), std::future_status::ready);
  EXPECT_FALSE(collecting.get().ok());
}

}  // namespace
}  // namespace velmora
