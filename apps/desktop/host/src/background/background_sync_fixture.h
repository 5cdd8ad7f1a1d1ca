#pragma once
// Test support for the background-sync tests (header-only, like the command fixture): a vault with bucket settings
// and an unlocked key on a fresh bucket of the moto server that CTest started. Every store the host builds goes
// through an intercepting proxy in front of moto, so a test can hold or fail the k-th request; the tasks wait on a
// manual clock unless the test asks for the steady one; commands go through the real router. A second device on
// the same bucket and key edits the bucket as another computer would.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commands/command_test_fixture.h"
#include "platform/fake/manual_task_clock.h"
#include "store/r2_store.h"
#include "support/intercepting_proxy.h"
#include "support/moto_bucket_test.h"
#include "support/sync_device.h"
#include "support/temp_vault.h"
#include "sync/bucket_cleanup.h"

namespace velmora {

// The store() of the base fixture points its store at the server through the environment, which the tasks read
// too: use it only before any task runs.
class BackgroundSyncTest : public vault_sync::testing::MotoBucketTest {
 protected:
  // `steady_clock`: the tasks measure their periods on the real clock instead of the manual one.
  explicit BackgroundSyncTest(bool steady_clock = false)
      : app_(steady_clock ? platform::steady_task_clock() : static_cast<const platform::TaskClock&>(clock_)) {}

  void SetUp() override {
    MotoBucketTest::SetUp();
    if (HasFatalFailure()) return;
    proxy_ = std::make_unique<vault_sync::testing::InterceptingProxy>(server_.endpoint);
    // From here on every store of this process is built against the proxy; nothing unsets it while tasks run.
    setenv(vault_sync::kTestEndpointVariable, proxy_->endpoint().c_str(), 1);
    vault_ = root_.path("vault");
    std::filesystem::create_directories(vault_ / ".velmora");
    write_settings(5, 2);
    app_.states.get<SyncKeyState>().set_master_key(key_);
    device_ = std::make_unique<vault_sync::testing::SyncDevice>(vault_, store_maker(), key_);
    other_ = std::make_unique<vault_sync::testing::SyncDevice>(root_.path("other"), store_maker(), key_);
  }

  void TearDown() override {
    app_.runtime.shutdown();
    if (proxy_) proxy_->release();
    unsetenv(vault_sync::kTestEndpointVariable);
    unsetenv(vault_sync::kTestGcMinimumAgeVariable);
  }

  std::function<vault_sync::R2Store()> store_maker() const {
    return [bucket = bucket_] { return vault_sync::R2Store("velmora-test", bucket, "test", "test"); };
  }

  void write_settings(std::uint64_t interval_secs, std::uint64_t debounce_secs) {
    const std::filesystem::path file = vault_ / ".velmora" / "sync-config.json";
    std::ofstream(file) << R"({"bucket":")" << bucket_ << R"(","account_id":"velmora-test","access_key_id":"test",)"
                        << R"("secret_key":"test","poll_interval_secs":)" << interval_secs
                        << R"(,"watch_debounce_secs":)" << debounce_secs << "}";
    std::filesystem::last_write_time(file, a_while_ago());
  }

  // Writes a vault file as a save made a while ago leaves it: its modification second lies in the past, after that
  // of every earlier save. A file modified within the current second is hashed again by every scan until that
  // second is over (its hash might still change within it), so each change check would count it as a change.
  void save_file(const std::string& path, const std::string& content) {
    device_->write(path, content);
    std::filesystem::last_write_time(vault_ / path, a_while_ago());
  }
  std::filesystem::file_time_type a_while_ago() {
    using namespace std::chrono;
    return std::filesystem::file_time_type::clock::from_sys(system_clock::now() - 1000s + seconds(++saves_));
  }

  // A synchronous command answers at once; a task command is waited for.
  CommandResult call(const std::string& name, Json args) {
    return call_and_wait(router_, app_.main_thread, name, std::move(args));
  }
  // Routes a call and hands back its answer to come, from whatever thread gives it.
  std::future<CommandResult> call_later(const std::string& name, Json args) {
    auto promise = std::make_shared<std::promise<CommandResult>>();
    auto answer = promise->get_future();
    router_.route(CommandCall{kMainWindowLabel, name, std::move(args),
                              Responder([promise](CommandResult r) { promise->set_value(std::move(r)); })});
    return answer;
  }
  Json vault_args() const { return {{"vaultPath", vault_.string()}}; }

  // The `sync-poll-status` payloads sent so far, as their compact text.
  std::vector<std::string> statuses() const {
    std::vector<std::string> texts;
    for (const auto& event : app_.events.events())
      if (event.name == "sync-poll-status") texts.push_back(event.payload.dump());
    return texts;
  }
  // What the windows were told of the background work, in order: the status of each `sync-activity` ("checking",
  // "syncing", "idle") and "reported" for each `sync-poll-status`.
  std::vector<std::string> activity() const {
    std::vector<std::string> told;
    for (const auto& event : app_.events.events()) {
      if (event.name == "sync-activity") told.push_back(event.payload["status"].get<std::string>());
      if (event.name == "sync-poll-status") told.emplace_back("reported");
    }
    return told;
  }
  // Waits until at least `count` have been sent; false after `limit`.
  bool wait_for_statuses(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (statuses().size() < count) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Moves the manual clock on by `seconds` and waits until the task waiting on it has begun its next timed wait.
  void tick(std::uint64_t seconds) {
    const int begun = clock_.timed_waits_begun();
    clock_.advance(std::chrono::seconds(seconds));
    ASSERT_TRUE(clock_.wait_for_timed_waits(begun + 1)) << "no task waited again after the clock moved on";
  }

  // A stopped debounce task drops its watch as it ends, a moment after the stop: waits until `count` watches run.
  bool wait_for_watches(int count) {
    for (int i = 0; i < 2000 && app_.file_watcher.running() != count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return app_.file_watcher.running() == count;
  }

  // Whether the sync lock comes free within ten seconds (taken and given back at once): a pass sends its event
  // while it still holds the lock and lets it go a moment later.
  bool sync_lock_free() {
    for (int i = 0; i < 2000; ++i) {
      if (app_.states.get<SyncKeyState>().sync_lock.try_acquire().has_value()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  static constexpr const char* kNothingDone =
      R"({"result":{"conflicts":[],"deleted_local":0,"deleted_remote":0,"downloaded":0,"uploaded":0},)"
      R"("status":"success"})";
  static std::string uploaded(int n) {
    return R"({"result":{"conflicts":[],"deleted_local":0,"deleted_remote":0,"downloaded":0,"uploaded":)" +
           std::to_string(n) + R"(},"status":"success"})";
  }
  static std::string downloaded(int n) {
    return R"({"result":{"conflicts":[],"deleted_local":0,"deleted_remote":0,"downloaded":)" + std::to_string(n) +
           R"(,"uploaded":0},"status":"success"})";
  }

  fake::ManualTaskClock clock_;
  fake::FakeApp app_;
  const CommandTable platform_ = platform_command_table(app_.handle);
  const CommandTable host_ = host_command_table();
  const CommandRouter router_{app_.handle, platform_, host_};

  std::unique_ptr<vault_sync::testing::InterceptingProxy> proxy_;
  vault_sync::testing::TempVault root_;
  std::filesystem::path vault_;
  // This vault's files, written as a user's saves would be; and another device on the same bucket.
  std::unique_ptr<vault_sync::testing::SyncDevice> device_;
  std::unique_ptr<vault_sync::testing::SyncDevice> other_;
  int saves_ = 0;
};

}  // namespace velmora
