// Two vaults on one bucket of the moto server that CTest started, each with its interval poller and its inotify
// file watcher running on the real clock, as on two computers: an edit on either reaches the other without anyone
// asking. How long it took is printed; on a quiet machine it is about two poll intervals.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/app_handle.h"
#include "background/file_watch_task.h"
#include "background/sync_poller.h"
#include "platform/fake/fake_app.h"
#include "platform/linux/inotify_file_watcher.h"
#include "store/r2_store.h"
#include "support/moto_bucket_test.h"
#include "support/temp_vault.h"
#include "support/time_bound.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kIntervalSecs = 1;
constexpr std::uint64_t kDebounceSecs = 1;

// One computer: the host's states and runtime over in-memory doubles, with the real file watcher.
struct Computer {
  Computer(const fs::path& vault_path, const std::string& bucket, const MasterKey& key) : vault(vault_path) {
    fs::create_directories(vault / ".velmora");
    std::ofstream(vault / ".velmora" / "sync-config.json")
        << R"({"bucket":")" << bucket << R"(","account_id":"velmora-test","access_key_id":"test",)"
        << R"("secret_key":"test","poll_interval_secs":)" << kIntervalSecs
        << R"(,"watch_debounce_secs":)" << kDebounceSecs << "}";
    fakes.states.get<SyncKeyState>().set_master_key(key);
  }
  ~Computer() { fakes.runtime.shutdown(); }

  void start() {
    ASSERT_TRUE(start_sync_poller(app, vault.string(), kIntervalSecs));
    ASSERT_TRUE(start_file_watcher(app, vault.string(), kDebounceSecs));
  }
  std::size_t passes() const {
    std::size_t n = 0;
    for (const auto& event : fakes.events.events()) n += event.name == "sync-poll-status";
    return n;
  }
  std::vector<std::string> errors() const {
    std::vector<std::string> found;
    for (const auto& event : fakes.events.events())
      if (event.name == "sync-poll-status" && event.payload["status"] == "error") found.push_back(event.payload.dump());
    return found;
  }

  fs::path vault;
  fake::FakeApp fakes;
  platform::InotifyFileWatcher watcher;
  AppHandle app{fakes.states, fakes.runtime, fakes.events, fakes.main_thread, fakes.services, fakes.credentials,
                watcher};
};

// Waits until `path` below `vault` holds `content`; the time it took, or nothing after `limit`.
std::optional<Clock::duration> arrival(const fs::path& vault, const std::string& path, const std::string& content,
                                       std::chrono::seconds limit) {
  const auto start = Clock::now();
  while (Clock::now() - start < limit) {
    std::ifstream in(vault / path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    if (in && text == content) return Clock::now() - start;
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

using BackgroundSyncOnMoto = vault_sync::testing::MotoBucketTest;

TEST_F(BackgroundSyncOnMoto, AnEditOnOneVaultReachesTheOtherUnasked) {
  setenv(vault_sync::kTestEndpointVariable, server_.endpoint.c_str(), 1);
  vault_sync::testing::TempVault root;
  {
    Computer a(root.path("a"), bucket_, key_);
    Computer b(root.path("b"), bucket_, key_);
    a.start();
    b.start();
    // Both first passes have run (each device's settings file travels too).
    const auto give_up = Clock::now() + 60s;
    while ((a.passes() == 0 || b.passes() == 0) && Clock::now() < give_up) std::this_thread::sleep_for(20ms);
    ASSERT_GT(a.passes(), 0u);
    ASSERT_GT(b.passes(), 0u);

    // Two intervals to be noticed, sent and fetched on a quiet machine; ten times that is the bound.
    const auto bound = std::chrono::seconds(10 * (2 * kIntervalSecs + 1));
    fs::create_directories(a.vault / "notes");
    std::ofstream(a.vault / "notes" / "hello.md") << "written on a";
    const auto a_to_b = arrival(b.vault, "notes/hello.md", "written on a", 60s);
    ASSERT_TRUE(a_to_b.has_value()) << "the edit on a never reached b";
    EXPECT_TRUE(vault_sync::testing::took_less_than("an edit on a reached b", *a_to_b, bound));

    std::ofstream(b.vault / "notes" / "hello.md") << "answered on b";
    const auto b_to_a = arrival(a.vault, "notes/hello.md", "answered on b", 60s);
    ASSERT_TRUE(b_to_a.has_value()) << "the edit on b never reached a";
    EXPECT_TRUE(vault_sync::testing::took_less_than("an edit on b reached a", *b_to_a, bound));
    EXPECT_TRUE(a.errors().empty()) << a.errors().front();
    EXPECT_TRUE(b.errors().empty()) << b.errors().front();
  }
  unsetenv(vault_sync::kTestEndpointVariable);
}

}  // namespace
}  // namespace velmora
