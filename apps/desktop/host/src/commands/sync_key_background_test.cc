// The key commands start and stop background sync through the real router, on moto behind a proxy: an unlock or
// an auto-unlock starts the poller (its first pass is reported) and the file watcher with the vault's settings, a
// period of 0 leaves that task stopped, and forgetting the key stops both.

#include "commands/sync_key_commands.h"

#include <gtest/gtest.h>

#include "background/background_sync_fixture.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

class KeyCommandsBackgroundSyncOnMoto : public BackgroundSyncTest {
 protected:
  void SetUp() override {
    BackgroundSyncTest::SetUp();
    // Sync starts locked; the unlocks below make the vault's key.
    app_.states.get<SyncKeyState>().clear_master_key();
  }

  bool poller_running() {
    auto task = app_.states.get<SyncPollerState>().take_poller_task();
    if (!task) return false;
    app_.states.get<SyncPollerState>().put_poller_task(*task);
    return true;
  }
  CommandResult unlock(bool remember) {
    return call("unlock_sync", {{"vaultPath", vault_.string()}, {"passphrase", "pass"}, {"remember", remember}});
  }
};

TEST_F(KeyCommandsBackgroundSyncOnMoto, UnlockingStartsBothTasksAndForgettingStopsThem) {
  ASSERT_EQ(unlock(true).value(), Json(nullptr));
  ASSERT_TRUE(wait_for_statuses(1)) << "the poller's first pass was not reported";
  EXPECT_EQ(statuses(), std::vector<std::string>{uploaded(1)});  // the settings file
  EXPECT_TRUE(poller_running());
  ASSERT_TRUE(wait_for_watches(1));
  EXPECT_EQ(app_.file_watcher.last_root(), vault_);

  ASSERT_EQ(call("forget_keychain_key", vault_args()).value(), Json(nullptr));
  EXPECT_FALSE(poller_running());
  EXPECT_EQ(app_.states.get<SyncPollerState>().wake_signal(), nullptr);
  EXPECT_TRUE(wait_for_watches(0));

  // Remember the key again, then start over as after a restart: the remembered key starts both tasks.
  ASSERT_EQ(unlock(true).value(), Json(nullptr));
  ASSERT_TRUE(wait_for_statuses(2));
  stop_background_sync(app_.handle);
  app_.states.get<SyncKeyState>().clear_master_key();
  ASSERT_TRUE(wait_for_watches(0));
  ASSERT_EQ(call("try_auto_unlock", vault_args()).value(), Json(nullptr));
  ASSERT_TRUE(wait_for_statuses(3)) << "the auto-unlock started no poller";
  EXPECT_EQ(statuses().back(), kNothingDone);
  EXPECT_TRUE(poller_running());
  EXPECT_TRUE(wait_for_watches(1));
}

TEST_F(KeyCommandsBackgroundSyncOnMoto, APeriodOfZeroLeavesThatTaskStoppedAndAVaultWithoutSettingsStartsNothing) {
  write_settings(0, 2);
  ASSERT_EQ(unlock(false).value(), Json(nullptr));
  ASSERT_TRUE(wait_for_watches(1));
  EXPECT_FALSE(poller_running());

  write_settings(5, 0);
  ASSERT_EQ(unlock(false).value(), Json(nullptr));
  ASSERT_TRUE(wait_for_statuses(1));
  EXPECT_TRUE(poller_running());
  EXPECT_TRUE(wait_for_watches(0)) << "a debounce of 0 left the watcher of the earlier unlock running";

  stop_background_sync(app_.handle);
  std::filesystem::remove(vault_ / ".velmora" / "sync-config.json");
  ASSERT_EQ(unlock(false).value(), Json(nullptr));
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(poller_running());
  EXPECT_EQ(app_.file_watcher.running(), 0);
  EXPECT_EQ(statuses().size(), 1u);
}

}  // namespace
}  // namespace velmora
