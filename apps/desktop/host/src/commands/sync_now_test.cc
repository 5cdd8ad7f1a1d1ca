/*
 * Calls the bodies of sync_now and of two other commands that take the sync lock, without a
 * router, on a temporary vault and a fake app. The key is put straight into SyncKeyState, the
 * settings are written as a file, and a small local HTTP server plays the bucket. To test the
 * locking, a test takes the lock itself, starts the command on a second thread, and watches or
 * changes the state before letting go. The remaining tests cover the refusals for a missing key or
 * unusable settings and a pass that fails.
 */
#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "commands/sync_commands.h"
#include "platform/fake/fake_app.h"
#include "records/sync_config.h"
#include "store/r2_store.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A bucket that keeps nothing: reads find no object, writes are accepted. A pass over a vault whose only file is its
// settings uploads that one file and succeeds.
class ForgetfulBucketServer {
 public:
  // Returns only once the server is running, so the first request of a pass cannot arrive too
  // early.
  ForgetfulBucketServer() {
    server_.Get(".*", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    server_.Put(".*", [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
    // The system picks a free port, so test runs at the same time do not collide.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~ForgetfulBucketServer() {
    // Ends the listening loop on the other thread; without it the join would wait for ever.
    server_.stop();
    thread_.join();
  }
  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// Provides a vault folder with an empty `.velmora`, no key and no settings; each test adds what it
// needs through unlock() and write_config().
class SyncNowCommand : public ::testing::Test {
 protected:
  SyncNowCommand() {
    vault_ = fs::temp_directory_path() / ("velmora-sync-now-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left under this name.
    fs::remove_all(vault_);
    // write_config() does not create folders, so `.velmora` has to exist before it is called.
    fs::create_directories(vault_ / ".velmora");
  }
  ~SyncNowCommand() override {
    unsetenv(vault_sync::kTestEndpointVariable);
    fs::remove_all(vault_);
  }

  void write_config(const std::string& text) { std::ofstream(vault_ / ".velmora/sync-config.json") << text; }
  // Sets a fixed key without passphrase, key file or key derivation. The test server checks
  // nothing it receives, so the value of the key does not matter.
  void unlock() {
    MasterKey key;
    key.data()[0] = 1;
    key.data()[1] = 2;
    key.data()[2] = 3;
    app_.handle.state<SyncKeyState>().set_master_key(key);
  }

  // Also called from a second thread. The token is there because the context needs one; no test
  // cancels it.
  CommandResult run() {
    const CommandContext context{app_.handle, "main", "sync_now", &cancel_};
    return sync_now(context, vault_.string());
  }

  fake::FakeApp app_;
  CancelToken cancel_;
  fs::path vault_;
};

const char* kConfig =
    R"({"bucket":"velmora-test","account_id":"acct","access_key_id":"id","secret_key":"secret"})";

TEST_F(SyncNowCommand, RefusesWithoutKeyOrSettings) {
  // Key and settings are both missing here, and the answer names the key: it is checked first.
  auto locked = run();
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error(), "Call unlock_sync first before syncing.");

  unlock();
  auto missing = run();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Sync not configured. Add R2 credentials in Settings \u2192 Sync.");

  // Bytes that are not UTF-8 count as no settings at all, unlike readable text that does not
  // parse, which gets the parser's message below.
  write_config("\xff\xfe not text");
  auto not_utf8 = run();
  ASSERT_FALSE(not_utf8);
  EXPECT_EQ(not_utf8.error(), "Sync not configured. Add R2 credentials in Settings \u2192 Sync.");

  const std::string broken = R"({"bucket":"b"})";
  write_config(broken);
  auto invalid = run();
  ASSERT_FALSE(invalid);
  // The expected text comes from the parser itself, so rewording its message does not break this
  // test.
  EXPECT_EQ(invalid.error(), vault_sync::sync_config_from_json(broken).error());
}

TEST_F(SyncNowCommand, RunsAPassUnderTheSyncLockAndAnswersItsCounts) {
  ForgetfulBucketServer bucket;
  setenv(vault_sync::kTestEndpointVariable, bucket.endpoint().c_str(), 1);
  unlock();
  write_config(kConfig);

  // Declared outside the block that holds the lock. The destructor of such a future waits for its
  // thread, so it must run after the lock has been released or an early return would hang.
  std::future<CommandResult> answer;
  {
    auto held = app_.handle.state<SyncKeyState>().sync_lock.try_acquire();
    ASSERT_TRUE(held.has_value());
    // The launch policy forces a thread of its own; a deferred call would not start before get()
    // and could not show any waiting.
    answer = std::async(std::launch::async, [this] { return run(); });
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "sync_now ran while another holder kept the sync lock";
  }
  const CommandResult result = answer.get();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->dump(), R"({"uploaded":1,"downloaded":0,"conflicts":[],"deleted_local":0,"deleted_remote":0})");
  EXPECT_TRUE(fs::exists(vault_ / ".velmora/sync-state.json"));
  EXPECT_TRUE(app_.handle.state<SyncKeyState>().sync_lock.try_acquire().has_value()) << "the lock was kept";
}

TEST_F(SyncNowCommand, AFailedPassAnswersTheErrorsDisplayText) {
  // Nothing listens on this port: the first request of the pass fails with the client's text.
  setenv(vault_sync::kTestEndpointVariable, "http://127.0.0.1:9", 1);
  unlock();
  write_config(kConfig);
  auto failed = run();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().rfind("store: ", 0), 0u) << failed.error();
  EXPECT_TRUE(app_.handle.state<SyncKeyState>().sync_lock.try_acquire().has_value());
}

// A command that waited for the lock reads the key and the settings again once it holds it: it never runs with a
// key that was cleared, or settings that were removed, while it waited, and answers with its own refusal then.
TEST_F(SyncNowCommand, LockHoldingCommandsReadKeyAndSettingsAgainOnceTheyHoldTheLock) {
  using Body = CommandResult (*)(const CommandContext&, const std::string&);
  // The commands word their refusals differently, so each row carries the two texts its command
  // must answer.
  const struct {
    const char* name;
    Body body;
    const char* unlock_first;
    const char* not_configured;
  } commands[] = {
      {"sync_now", sync_now, "Call unlock_sync first before syncing.",
       "Sync not configured. Add R2 credentials in Settings \u2192 Sync."},
      {"gc_blobs", gc_blobs, "Unlock sync first.", "Sync not configured."},
      {"reset_sync_cloud", reset_sync_cloud, "Unlock sync first.", "Sync not configured."},
  };
  for (const auto& c : commands) {
    for (const bool clear_key : {true, false}) {
      // Key and settings are both put back for each round, because the round before took one of
      // them away.
      unlock();
      write_config(kConfig);
      std::future<CommandResult> answer;
      {
        auto held = app_.handle.state<SyncKeyState>().sync_lock.try_acquire();
        ASSERT_TRUE(held.has_value());
        answer = std::async(std::launch::async, [&] {
          const CommandContext context{app_.handle, "main", c.name, &cancel_};
          return c.body(context, vault_.string());
        });
        while (app_.handle.state<SyncKeyState>().sync_lock.waiting() == 0) std::this_thread::yield();
        // Reached only after waiting() has counted the command, so it is already queued when its
        // key or settings vanish. In the second case the key stays, so the refusal must be the one
        // about the settings.
        if (clear_key) {
          app_.handle.state<SyncKeyState>().clear_master_key();
        } else {
          fs::remove(vault_ / ".velmora/sync-config.json");
        }
      }
      const CommandResult result = answer.get();
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), clear_key ? c.unlock_first : c.not_configured) << c.name;
    }
  }
}

}  // namespace
}  // namespace velmora
