// The file watcher's debounce task through the real commands, on moto behind a proxy, with a scripted watcher
// and the tasks' clock moved by hand: the quiet period, changes during a pass, failed starts, and a stop that
// races a start.

#include "background/file_watch_task.h"

#include <gtest/gtest.h>

#include <limits>

#include "background/background_sync_fixture.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

class FileWatcherOnMoto : public BackgroundSyncTest {
 protected:
  void start(std::uint64_t debounce_secs) {
    ASSERT_EQ(call("set_file_watch", {{"vaultPath", vault_.string()}, {"debounceSecs", debounce_secs}}).value(),
              Json(nullptr));
    ASSERT_TRUE(wait_for_watches(1));
    ASSERT_EQ(app_.file_watcher.last_root(), vault_);
  }
  // A save of `path` in the vault, as the watcher reports it.
  void save(const std::string& path, const std::string& content) {
    save_file(path, content);
    app_.file_watcher.deliver_paths({vault_ / path});
  }
};

TEST_F(FileWatcherOnMoto, ABurstOfSavesMakesOnePassOneQuietPeriodAfterTheLast) {
  start(2);
  for (int i = 0; i < 5; ++i) {
    save("notes/a.md", "version " + std::to_string(i));
    ASSERT_TRUE(clock_.wait_for_timed_waits(i + 1));  // each save starts the quiet period again
    clock_.advance(1s);
  }
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(statuses().empty()) << "a pass ran within the quiet period";
  clock_.advance(1s);
  ASSERT_TRUE(wait_for_statuses(1));
  EXPECT_EQ(statuses(), std::vector<std::string>{uploaded(2)});  // the note and the settings file
  EXPECT_TRUE(sync_lock_free());
}

TEST_F(FileWatcherOnMoto, ChangesDuringAPassMakeExactlyOneMorePass) {
  start(2);
  save("notes/a.md", "alpha");
  ASSERT_TRUE(clock_.wait_for_timed_waits(1));
  proxy_->reset_count();
  proxy_->hold_request(1);
  clock_.advance(2s);
  ASSERT_TRUE(proxy_->wait_until_held(20));
  EXPECT_EQ(activity(), std::vector<std::string>{"syncing"}) << "the windows are told of the pass that waits";
  save("notes/b.md", "beta");
  save("notes/c.md", "gamma");
  save("notes/d.md", "delta");
  proxy_->release();
  ASSERT_TRUE(wait_for_statuses(1));
  ASSERT_TRUE(clock_.wait_for_timed_waits(2)) << "the change during the pass started no quiet period";
  clock_.advance(2s);
  ASSERT_TRUE(wait_for_statuses(2));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(statuses().size(), 2u);
  EXPECT_EQ(clock_.timed_waits_begun(), 2);
  EXPECT_EQ(activity(), (std::vector<std::string>{"syncing", "reported", "syncing", "reported"}));
}

// A note saved while a pass runs, after its scan, is left by that pass, which counts it as a change of its own:
// one quiet period later the next pass merges it with what the other device committed, whether or not the watch
// reported the save.
TEST_F(FileWatcherOnMoto, APassThatLeftASaveCountsItAsAChange) {
  start(2);
  save("notes/n.md", "one\ntwo\nthree");
  ASSERT_TRUE(clock_.wait_for_timed_waits(1));
  clock_.advance(2s);
  ASSERT_TRUE(wait_for_statuses(1));
  ASSERT_TRUE(other_->sync());
  other_->write("notes/n.md", "one\ntwo\nthree, from the other device");
  ASSERT_TRUE(other_->sync());

  proxy_->hold_next_request("GET", "/manifests/");
  save("notes/other.md", "another note");
  ASSERT_TRUE(clock_.wait_for_timed_waits(2));
  clock_.advance(2s);
  ASSERT_TRUE(proxy_->wait_until_held(20));
  save_file("notes/n.md", "one, saved during the pass\ntwo\nthree");  // the watch reports nothing of it
  proxy_->release();
  ASSERT_TRUE(wait_for_statuses(2));
  EXPECT_EQ(device_->read("notes/n.md"), "one, saved during the pass\ntwo\nthree");
  ASSERT_TRUE(clock_.wait_for_timed_waits(3)) << "the save the pass left started no quiet period";
  clock_.advance(2s);
  ASSERT_TRUE(wait_for_statuses(3));
  EXPECT_EQ(device_->read("notes/n.md"), "one, saved during the pass\ntwo\nthree, from the other device");
}

TEST_F(FileWatcherOnMoto, OnlyNoteChangesSignalAndADebounceTooLargeForTheClockNeverEnds) {
  start(std::numeric_limits<std::uint64_t>::max());
  app_.file_watcher.deliver_paths({vault_ / ".velmora/today.json", vault_ / "notes/A.MD"});
  std::this_thread::sleep_for(100ms);
  save("notes/a.md", "alpha");
  clock_.advance(std::chrono::hours(24 * 365 * 100));
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(statuses().empty());
  EXPECT_EQ(clock_.timed_waits_begun(), 0);
}

TEST_F(FileWatcherOnMoto, AFailedStartAnswersItsTextAndLeavesNothingRunning) {
  start(2);
  app_.file_watcher.fail_next("No space left on device (os error 28): " + vault_.string());
  const auto failed = call("set_file_watch", {{"vaultPath", vault_.string()}, {"debounceSecs", 2}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "No space left on device (os error 28): " + vault_.string());
  EXPECT_TRUE(wait_for_watches(0)) << "the watcher of the earlier start still runs";
  EXPECT_FALSE(app_.states.get<FileWatcherState>().take_watcher_task().has_value());

  app_.states.get<SyncKeyState>().clear_master_key();
  EXPECT_EQ(call("set_file_watch", {{"vaultPath", vault_.string()}, {"debounceSecs", 2}}).error(),
            "Call unlock_sync first before syncing.");
  app_.states.get<SyncKeyState>().set_master_key(key_);
  start(2);
  ASSERT_EQ(call("set_file_watch", {{"vaultPath", vault_.string()}, {"debounceSecs", 0}}).value(), Json(nullptr));
  EXPECT_TRUE(wait_for_watches(0));
  EXPECT_EQ(app_.file_watcher.deliver_paths({vault_ / "notes/a.md"}), 0);
}

TEST_F(FileWatcherOnMoto, AStopThatComesDuringAStartWaitsForItAndLeavesNone) {
  app_.file_watcher.hold_next();
  auto starting = std::async(std::launch::async, [&] {
    return start_file_watcher(app_.handle, vault_.string(), 2);
  });
  ASSERT_TRUE(app_.file_watcher.wait_until_held());
  auto stopping = std::async(std::launch::async, [&] { stop_file_watcher(app_.handle); });
  EXPECT_EQ(stopping.wait_for(200ms), std::future_status::timeout) << "the stop ran in the middle of the start";
  app_.file_watcher.release();
  ASSERT_TRUE(starting.get());
  stopping.get();
  EXPECT_FALSE(app_.states.get<FileWatcherState>().take_watcher_task().has_value());
  EXPECT_TRUE(wait_for_watches(0));
}

}  // namespace
}  // namespace velmora
