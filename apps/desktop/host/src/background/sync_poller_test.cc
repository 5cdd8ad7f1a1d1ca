// The interval poller through the real commands, on moto behind a proxy, with the tasks' clock moved by hand: its
// first pass, its ticks, its wake-ups, a pass that held a path, an interval too large for the clock, the event it
// sends, a pass that waits for another program's, and the commands that need the sync lock while it waits.

#include "background/sync_poller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <mutex>

#include "background/background_sync_fixture.h"
#include "records/sync_config.h"
#include "store/object_requests.h"
#include "sync/vault_pass_lock.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

class SyncPollerOnMoto : public BackgroundSyncTest {
 protected:
  // Starts the poller and waits until its first pass is reported and it waits for the clock.
  void start(std::uint64_t interval_secs) {
    ASSERT_EQ(call("set_auto_sync", {{"vaultPath", vault_.string()}, {"intervalSecs", interval_secs}}).value(),
              Json(nullptr));
    ASSERT_TRUE(wait_for_statuses(1));
    ASSERT_TRUE(clock_.wait_for_timed_waits(1));
  }
  void trigger() { ASSERT_EQ(call("trigger_sync", nullptr).value(), Json(nullptr)); }
};

TEST_F(SyncPollerOnMoto, FirstCycleSyncsAtOnceAndTicksSyncOnlyWhenSomethingChanged) {
  start(5);
  EXPECT_EQ(statuses(), std::vector<std::string>{uploaded(1)});  // the settings file

  tick(5);
  tick(5);
  EXPECT_EQ(statuses().size(), 1u) << "ticks without a change sent events";

  save_file("notes/a.md", "alpha");
  tick(5);
  ASSERT_EQ(statuses().size(), 2u);
  EXPECT_EQ(statuses().back(), uploaded(1));

  ASSERT_TRUE(other_->sync());
  other_->write("notes/b.md", "from the other device");
  ASSERT_TRUE(other_->sync());
  tick(5);
  ASSERT_EQ(statuses().size(), 3u);
  EXPECT_EQ(statuses().back(), downloaded(1));
  EXPECT_EQ(device_->read("notes/b.md"), "from the other device");
  // A downloaded file is hashed afresh by the scans until the second it was written in is over; one more pass
  // records it, and then all is quiet.
  std::this_thread::sleep_for(1100ms);
  tick(5);
  EXPECT_EQ(statuses().back(), kNothingDone);
  const std::size_t settled = statuses().size();
  tick(5);
  tick(5);
  EXPECT_EQ(statuses().size(), settled);
}

// A note saved while a pass runs, after its scan, is left by that pass; the next pass comes a second later,
// whatever the interval, and merges the save with what the other device committed.
TEST_F(SyncPollerOnMoto, APassThatLeftASaveIsFollowedByAnotherWithinASecond) {
  save_file("notes/n.md", "one\ntwo\nthree");
  start(3600);
  ASSERT_TRUE(other_->sync());
  other_->write("notes/n.md", "one\ntwo\nthree, from the other device");
  ASSERT_TRUE(other_->sync());

  proxy_->hold_next_request("GET", "/manifests/");
  trigger();
  ASSERT_TRUE(proxy_->wait_until_held(20));
  save_file("notes/n.md", "one, saved during the pass\ntwo\nthree");
  proxy_->release();
  ASSERT_TRUE(wait_for_statuses(2));
  ASSERT_TRUE(clock_.wait_for_timed_waits(2));
  EXPECT_EQ(device_->read("notes/n.md"), "one, saved during the pass\ntwo\nthree");

  tick(1);
  ASSERT_EQ(statuses().size(), 3u);
  EXPECT_EQ(device_->read("notes/n.md"), "one, saved during the pass\ntwo\nthree, from the other device");
}

// A note of the other device whose place a folder takes here is told as held, with nothing downloaded, and asks
// for no quicker pass: the next would meet the same folder. Once the folder goes, the note arrives.
TEST_F(SyncPollerOnMoto, APassThatHeldAPathToldItAndAsksForNoQuickerPass) {
  start(3600);
  ASSERT_TRUE(other_->sync());
  other_->write("notes/x.md", "the other device's note");
  ASSERT_TRUE(other_->sync());
  std::filesystem::create_directories(vault_ / "notes/x.md");

  trigger();
  ASSERT_TRUE(wait_for_statuses(2));
  ASSERT_TRUE(clock_.wait_for_timed_waits(2));
  EXPECT_EQ(statuses()[1],
            R"j({"result":{"conflicts":[],"deleted_local":0,"deleted_remote":0,"downloaded":0,)j"
            R"j("held":[{"error":"io: a folder stands where a synced file goes (path: notes/x.md)","path":"notes/x.md"}],)j"
            R"j("uploaded":0},"status":"success"})j");

  // A pass that asked for a quicker one would wait again a second later.
  clock_.advance(1s);
  EXPECT_FALSE(clock_.wait_for_timed_waits(3, 3s)) << "a pass that held a path was followed by a quicker one";
  EXPECT_EQ(statuses().size(), 2u);

  std::filesystem::remove(vault_ / "notes/x.md");
  trigger();
  ASSERT_TRUE(wait_for_statuses(3));
  EXPECT_EQ(statuses()[2], downloaded(1));
  EXPECT_EQ(device_->read("notes/x.md"), "the other device's note");
}

TEST_F(SyncPollerOnMoto, WakeUpsDuringAWaitOrAPassGiveOneForcedPassEach) {
  start(3600);
  trigger();
  ASSERT_TRUE(wait_for_statuses(2)) << "a wake-up during the wait did not end it";
  EXPECT_EQ(statuses()[1], kNothingDone);
  ASSERT_TRUE(clock_.wait_for_timed_waits(2));

  // Three wake-ups while a pass is held at its first request: one more pass, right after it.
  proxy_->reset_count();
  proxy_->hold_request(1);
  trigger();
  ASSERT_TRUE(proxy_->wait_until_held(20));
  for (int i = 0; i < 3; ++i) trigger();
  proxy_->release();
  ASSERT_TRUE(wait_for_statuses(4));
  ASSERT_TRUE(clock_.wait_for_timed_waits(4));
  EXPECT_EQ(statuses().size(), 4u);
}

TEST_F(SyncPollerOnMoto, AWakeUpAndATickTogetherLoseNeitherAndTheWakeUpForcesAPass) {
  start(5);
  clock_.advance(5s);
  trigger();
  ASSERT_TRUE(wait_for_statuses(2)) << "the wake-up was lost to the timer";
  EXPECT_EQ(statuses()[1], kNothingDone);
}

TEST_F(SyncPollerOnMoto, AnIntervalTooLargeForTheClockOnlyEverWakesUp) {
  ASSERT_EQ(call("set_auto_sync", {{"vaultPath", vault_.string()},
                                   {"intervalSecs", std::numeric_limits<std::uint64_t>::max()}})
                .value(),
            Json(nullptr));
  ASSERT_TRUE(wait_for_statuses(1));
  save_file("notes/a.md", "alpha");
  clock_.advance(std::chrono::hours(24 * 365 * 100));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(statuses().size(), 1u) << "the timer of a period too large for the clock fired";
  trigger();
  ASSERT_TRUE(wait_for_statuses(2));
  EXPECT_EQ(statuses()[1], uploaded(1));
}

TEST_F(SyncPollerOnMoto, SendsBothFormsOfTheEventByteForByte) {
  save_file("files/picture.bin", "picture v1");
  start(3600);
  ASSERT_TRUE(other_->sync());
  save_file("files/picture.bin", "picture here");
  other_->write("files/picture.bin", "picture there");
  ASSERT_TRUE(other_->sync());
  trigger();
  ASSERT_TRUE(wait_for_statuses(2));
  const std::string other_id = other_->read(".velmora/device-id").value();
  std::string copy;
  for (const auto& [path, content] : device_->files())
    if (vault_sync::testing::is_conflict_copy(path)) copy = path;
  ASSERT_EQ(copy.rfind("files/picture (conflict, " + other_id + ", ", 0), 0u) << copy;
  EXPECT_EQ(statuses()[1], R"({"result":{"conflicts":[{"copy":")" + copy +
                               R"(","original":"files/picture.bin"}],"deleted_local":0,"deleted_remote":0,)"
                               R"("downloaded":0,"uploaded":0},"status":"success"})");
  ASSERT_TRUE(clock_.wait_for_timed_waits(2));

  proxy_->fail_from(1);
  trigger();
  ASSERT_TRUE(wait_for_statuses(3));
  EXPECT_EQ(statuses()[2], R"({"error":"store: HTTP 500: HEAD /manifests/m0","status":"error"})");
  // A failing bucket fails every timer cycle's check, so every tick runs a pass and reports it.
  ASSERT_TRUE(clock_.wait_for_timed_waits(3));
  tick(3600);
  EXPECT_EQ(statuses().size(), 4u);
}

// After a failed pass only a pass can tell that sync works again: the next cycle runs one without the change check
// and reports its success though nothing changed; after that success the ticks check again.
TEST_F(SyncPollerOnMoto, TheCycleAfterAFailedPassReportsTheRecoveryThoughNothingChanged) {
  start(5);
  proxy_->reset_count();
  proxy_->fail_from(1);
  trigger();
  ASSERT_TRUE(wait_for_statuses(2));
  EXPECT_EQ(statuses()[1], R"({"error":"store: HTTP 500: HEAD /manifests/m0","status":"error"})");
  ASSERT_TRUE(clock_.wait_for_timed_waits(2));

  proxy_->fail_from(0);
  tick(5);
  ASSERT_EQ(statuses().size(), 3u) << "the bucket answers again, and nothing said so";
  EXPECT_EQ(statuses()[2], kNothingDone);
  tick(5);
  EXPECT_EQ(statuses().size(), 3u) << "after a success the ticks check again";
}

// A bucket that fails the change check (here with an error; a hung one when the request's time runs out) is told at
// once, as a failed pass is: no pass follows to wait on the same bucket as long again. The next cycle runs a pass
// whatever the check would find, and its success clears the error.
TEST_F(SyncPollerOnMoto, ABucketThatFailsTheCheckIsToldAtOnceAndNoPassWaitsOnItAgain) {
  start(5);
  proxy_->reset_count();
  proxy_->fail_from(1);
  tick(5);
  ASSERT_TRUE(wait_for_statuses(2));
  EXPECT_EQ(statuses()[1], R"({"error":"store: HTTP 500: HEAD /manifests/m0","status":"error"})");
  EXPECT_EQ(activity(), (std::vector<std::string>{"syncing", "reported", "checking", "reported"}));
  // The check's shard HEADs, and no request of a pass after them.
  for (const auto& request : proxy_->seen())
    EXPECT_TRUE(request.method == "HEAD" && request.target.find("/manifests/m") != std::string::npos)
        << request.method << " " << request.target;

  proxy_->fail_from(0);
  tick(5);
  ASSERT_EQ(statuses().size(), 3u);
  EXPECT_EQ(statuses()[2], kNothingDone);
  EXPECT_EQ(activity(), (std::vector<std::string>{"syncing", "reported", "checking", "reported", "syncing", "reported"}));
}

// While the poller asks the bucket, the windows are told: "checking" before a change check, "syncing" before a pass,
// and "idle" when the check found nothing to sync or a stop cut the work short; a pass ends with its own event.
TEST_F(SyncPollerOnMoto, TellsTheWindowsWhileItChecksOrSyncsAndWhenThatEnds) {
  start(5);
  EXPECT_EQ(activity(), (std::vector<std::string>{"syncing", "reported"}));
  tick(5);
  EXPECT_EQ(activity(), (std::vector<std::string>{"syncing", "reported", "checking", "idle"}));
  save_file("notes/a.md", "alpha");
  tick(5);
  EXPECT_EQ(activity(), (std::vector<std::string>{"syncing", "reported", "checking", "idle", "checking", "syncing",
                                                  "reported"}));

  // A bucket that does not answer keeps the check told as running, until the stop ends it.
  proxy_->reset_count();
  proxy_->hold_request(1);
  clock_.advance(5s);
  ASSERT_TRUE(proxy_->wait_until_held(20));
  EXPECT_EQ(activity().back(), "checking");
  ASSERT_EQ(call("set_auto_sync", {{"vaultPath", vault_.string()}, {"intervalSecs", 0}}).value(), Json(nullptr));
  proxy_->release();
  ASSERT_TRUE(sync_lock_free());
  EXPECT_EQ(activity().back(), "idle");
  EXPECT_EQ(statuses().size(), 2u) << "the stopped check reported a pass";
}

// A pass that finds another program's pass on the vault (a second instance of the program, say) waits for it, and
// the windows are told so while it waits ("waiting"), then that it goes on ("syncing") and how it ended.
TEST_F(SyncPollerOnMoto, APassThatWaitsForAnotherProgramsPassOnTheVaultSaysSo) {
  auto other_program = vault_sync::VaultPassLock::try_acquire(vault_);
  ASSERT_TRUE(other_program && other_program->has_value());
  ASSERT_EQ(call("set_auto_sync", {{"vaultPath", vault_.string()}, {"intervalSecs", 5}}).value(), Json(nullptr));
  for (int i = 0; i < 4000 && activity().size() < 2; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(activity(), (std::vector<std::string>{"syncing", "waiting"}));
  EXPECT_TRUE(statuses().empty()) << "a pass ran beside the other program's";

  other_program->reset();
  ASSERT_TRUE(wait_for_statuses(1));
  EXPECT_EQ(statuses(), std::vector<std::string>{uploaded(1)});
  EXPECT_EQ(activity(), (std::vector<std::string>{"syncing", "waiting", "syncing", "reported"}));
}

TEST_F(SyncPollerOnMoto, CommandsAskedDuringAWaitRunAtOnceInTheOrderAsked) {
  // Garbage collection may take objects of any age (set before any task runs: tasks read the environment).
  setenv(vault_sync::kTestGcMinimumAgeVariable, "0", 1);
  start(3600);
  // A stray content object that no manifest entry names.
  const vault_sync::R2Store store = store_maker()();
  const std::string stray = "content/sha256:" + std::string(64, '0');
  ASSERT_TRUE(vault_sync::put_object(store, stray, std::vector<std::uint8_t>{1, 2, 3}));

  // They queue behind a holder of the lock in a known order, then run one after the other without the poller's
  // interval ever passing.
  std::mutex order_mutex;
  std::vector<std::string> order;
  std::vector<std::future<CommandResult>> answers;
  {
    auto held = app_.states.get<SyncKeyState>().sync_lock.try_acquire();
    ASSERT_TRUE(held.has_value());
    for (const char* name : {"gc_blobs", "sync_now", "reset_sync_cloud"}) {
      const std::size_t waiting = app_.states.get<SyncKeyState>().sync_lock.waiting();
      auto promise = std::make_shared<std::promise<CommandResult>>();
      answers.push_back(promise->get_future());
      router_.route(CommandCall{kMainWindowLabel, name, vault_args(),
                                Responder([&, promise, name](CommandResult r) {
                                  {
                                    std::lock_guard lock(order_mutex);
                                    order.emplace_back(name);
                                  }
                                  promise->set_value(std::move(r));
                                })});
      while (app_.states.get<SyncKeyState>().sync_lock.waiting() == waiting) std::this_thread::yield();
    }
  }
  for (auto& answer : answers) ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(order, (std::vector<std::string>{"gc_blobs", "sync_now", "reset_sync_cloud"}));
  EXPECT_EQ(answers[0].get().value().dump(), R"({"blobs_removed":1,"bytes_freed":3})");
  EXPECT_EQ(answers[1].get().value().dump(),
            R"({"uploaded":0,"downloaded":0,"conflicts":[],"deleted_local":0,"deleted_remote":0})");
  const Json reset = answers[2].get().value();
  EXPECT_EQ(reset["uploaded"], 1) << reset.dump();

  // The poller's next cycles see the bucket as the reset left it: nothing to do, no error.
  tick(3600);
  EXPECT_EQ(statuses().size(), 1u);
  trigger();
  ASSERT_TRUE(wait_for_statuses(2));
  EXPECT_EQ(statuses()[1], kNothingDone);
}

TEST_F(SyncPollerOnMoto, SetAutoSyncStopsThePollerWhateverTheStartGivesAndLeavesAtMostOne) {
  const Json ten = {{"vaultPath", vault_.string()}, {"intervalSecs", 10}};
  start(5);
  ASSERT_EQ(call("set_auto_sync", ten).value(), Json(nullptr));  // a second start replaces the first
  ASSERT_TRUE(wait_for_statuses(2));
  std::this_thread::sleep_for(200ms);
  const std::size_t before = statuses().size();
  trigger();
  ASSERT_TRUE(wait_for_statuses(before + 1));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(statuses().size(), before + 1) << "more than one poller answered the wake-up";

  const auto expect_refused_and_stopped = [&](const std::string& text) {
    const auto refused = call("set_auto_sync", ten);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), text);
    EXPECT_FALSE(app_.states.get<SyncPollerState>().take_poller_task().has_value());
    EXPECT_EQ(app_.states.get<SyncPollerState>().wake_signal(), nullptr);
  };
  app_.states.get<SyncKeyState>().clear_master_key();
  expect_refused_and_stopped("Call unlock_sync first before syncing.");
  const std::size_t refused = statuses().size();
  trigger();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(statuses().size(), refused) << "a refused start left the poller running";
  app_.states.get<SyncKeyState>().set_master_key(key_);
  std::filesystem::rename(vault_ / ".velmora/sync-config.json", vault_ / ".velmora/kept.json");
  expect_refused_and_stopped("Sync not configured. Add R2 credentials in Settings \u2192 Sync.");
  std::ofstream(vault_ / ".velmora/sync-config.json") << R"({"bucket":"b"})";
  const auto json_text = vault_sync::sync_config_from_json(R"({"bucket":"b"})").error();
  expect_refused_and_stopped(json_text);

  std::filesystem::rename(vault_ / ".velmora/kept.json", vault_ / ".velmora/sync-config.json");
  start(5);
  ASSERT_EQ(call("set_auto_sync", {{"vaultPath", vault_.string()}, {"intervalSecs", 0}}).value(), Json(nullptr));
  EXPECT_FALSE(app_.states.get<SyncPollerState>().take_poller_task().has_value());
  const std::size_t stopped = statuses().size();
  trigger();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(statuses().size(), stopped);
}

}  // namespace
}  // namespace velmora
