// Two vaults on one bucket of the moto server that CTest started, each with its interval poller and its inotify
// file watcher running on the real clock, as on two computers: an edit on either reaches the other without anyone
// asking (how long it took is printed; on a quiet machine it is about two poll intervals); and users saving at
// random moments on both, while passes come and go, lose no saved version.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "background/file_watch_task.h"
#include "background/sync_poller.h"
#include "platform/fake/fake_app.h"
#include "platform/linux/inotify_file_watcher.h"
#include "runtime/app_handle.h"
#include "state/sync_files.h"
#include "store/r2_store.h"
#include "support/fault_proxy.h"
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

// Every file of `vault` that travels ("/" path -> content).
std::map<std::string, std::string> vault_files(const fs::path& vault) {
  std::map<std::string, std::string> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(vault, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string path = it->path().lexically_relative(vault).generic_string();
    if (vault_sync::is_device_private_path(path)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    found[path] = std::string((std::istreambuf_iterator<char>(in)), {});
  }
  return found;
}

std::uint64_t setting(const char* variable, std::uint64_t fallback) {
  const char* text = std::getenv(variable);
  return text != nullptr ? std::strtoull(text, nullptr, 10) : fallback;
}

// One user saving notes at random moments: adding a line that carries a token of its own to a shared note or to
// one of this user's notes, creating, deleting and renaming this user's notes. A save keeps every line of the note,
// so each saved version stays in the notes for good, unless this user deletes the note that holds it: only this
// user deletes or renames its own notes, and no one else writes to them.
class RandomSaves {
 public:
  RandomSaves(fs::path vault, std::string name, unsigned seed)
      : vault_(std::move(vault)), name_(std::move(name)), random_(seed) {}

  void run_until(Clock::time_point end) {
    while (Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20 + random_() % 500));
      save_something();
    }
  }
  // The tokens of every version this user saved, less those in the notes it deleted.
  const std::set<std::string>& kept() const { return kept_; }
  int saves() const { return serial_; }

 private:
  std::string own(unsigned i) const { return "notes/" + name_ + "-" + std::to_string(i) + ".md"; }
  bool exists(const std::string& path) const { return fs::exists(vault_ / path); }
  std::string read(const std::string& path) const {
    std::ifstream in(vault_ / path, std::ios::binary);
    return in ? std::string((std::istreambuf_iterator<char>(in)), {}) : std::string();
  }

  // Adds a line with a new token at a random place of the note (creating it when absent) and saves it as an editor
  // does: the whole text, written over the file in place.
  void add_line(const std::string& path) {
    const std::string token = "[" + name_ + "-" + std::to_string(++serial_) + "]";
    std::string text = read(path);
    std::vector<std::size_t> line_starts = {0};
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') line_starts.push_back(i + 1);
    if (text.empty()) {
      text = token;
    } else {
      const std::size_t at = random_() % (line_starts.size() + 1);
      if (at == line_starts.size()) {
        text += "\n" + token;
      } else {
        text.insert(line_starts[at], token + "\n");
      }
    }
    std::ofstream(vault_ / path, std::ios::binary | std::ios::trunc) << text;
    kept_.insert(token);
  }

  void save_something() {
    const std::string note = own(random_() % 4);
    switch (random_() % 7) {
      case 0:
      case 1:
      case 2:
        add_line("notes/shared-" + std::to_string(random_() % 2) + ".md");
        break;
      case 3:
      case 4:
        add_line(note);
        break;
      case 5:
        if (exists(note)) {
          const std::string text = read(note);
          fs::remove(vault_ / note);
          std::erase_if(kept_, [&](const std::string& token) { return text.find(token) != std::string::npos; });
        }
        break;
      default: {
        const std::string to = own(random_() % 4);
        if (exists(note) && !exists(to)) fs::rename(vault_ / note, vault_ / to);
      }
    }
  }

  fs::path vault_;
  std::string name_;
  std::mt19937 random_;
  int serial_ = 0;
  std::set<std::string> kept_;
};

// Users on both computers save at random moments while both run their poller and watcher, so saves land before,
// during and after passes, at every point of them. Once all is quiet, both vaults are the same and every saved
// version that no user deleted is in both, in its note or in a conflict copy. VELMORA_BACKGROUND_SAVES_SECS runs it
// longer, VELMORA_BACKGROUND_SAVES_SEED with other saves (scripts/background-saves.sh sets both).
TEST_F(BackgroundSyncOnMoto, SavesAtRandomMomentsOnBothVaultsLoseNoVersion) {
  const auto seconds = setting("VELMORA_BACKGROUND_SAVES_SECS", 15);
  const auto seed = static_cast<unsigned>(setting("VELMORA_BACKGROUND_SAVES_SEED", 2026));
  SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << seconds << " s of saves");
  // Every request takes a while, as over the internet, so a pass lasts long enough for saves to land inside it.
  vault_sync::testing::FaultProxy network(server_.endpoint);
  vault_sync::testing::Fault latency;
  latency.times = std::numeric_limits<int>::max();
  latency.delay = 25ms;
  network.script(latency);
  setenv(vault_sync::kTestEndpointVariable, network.endpoint().c_str(), 1);
  vault_sync::testing::TempVault root;
  {
    Computer a(root.path("a"), bucket_, key_);
    Computer b(root.path("b"), bucket_, key_);
    fs::create_directories(a.vault / "notes");
    fs::create_directories(b.vault / "notes");
    for (const char* shared : {"notes/shared-0.md", "notes/shared-1.md"}) std::ofstream(a.vault / shared) << "shared";
    a.start();
    b.start();
    ASSERT_TRUE(arrival(b.vault, "notes/shared-1.md", "shared", 60s).has_value()) << "b never got the shared notes";

    RandomSaves on_a(a.vault, "a", seed), on_b(b.vault, "b", seed + 1);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::thread saving_a([&] { on_a.run_until(end); });
    std::thread saving_b([&] { on_b.run_until(end); });
    saving_a.join();
    saving_b.join();

    // Quiet: both vaults the same through several poll intervals in a row.
    const auto give_up = Clock::now() + 120s;
    int same = 0;
    while (same < 4 && Clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(700 * kIntervalSecs));
      same = vault_files(a.vault) == vault_files(b.vault) ? same + 1 : 0;
    }
    const auto files_a = vault_files(a.vault), files_b = vault_files(b.vault);
    ASSERT_EQ(files_a, files_b) << "the vaults never settled to the same files";
    std::cout << on_a.saves() + on_b.saves() << " saves, " << a.passes() + b.passes() << " passes, "
              << files_a.size() << " files at the end\n";

    for (const RandomSaves* user : {&on_a, &on_b})
      for (const std::string& token : user->kept()) {
        bool kept = false;
        for (const auto& [_, text] : files_a) kept |= text.find(token) != std::string::npos;
        EXPECT_TRUE(kept) << "lost: the version saved as " << token;
      }
    // Two computers committing all the time can make one lose the race five runs in a row; that pass reports it
    // and the next one commits, so only other errors are faults here.
    for (const Computer* computer : {&a, &b})
      for (const std::string& error : computer->errors())
        EXPECT_NE(error.find("concurrent modification"), std::string::npos) << error;
  }
  unsetenv(vault_sync::kTestEndpointVariable);
}

}  // namespace
}  // namespace velmora
