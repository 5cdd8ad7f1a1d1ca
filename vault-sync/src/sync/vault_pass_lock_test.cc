#include "sync/vault_pass_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "state/sync_files.h"
#include "support/temp_vault.h"
#include "sync/sync_engine.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

bool is_free(const fs::path& vault) {
  auto lock = VaultPassLock::try_acquire(vault);
  EXPECT_TRUE(lock) << lock.error().display();
  return lock && lock->has_value();
}

TEST(VaultPassLock, OneHolderAtATimeAndAWaiterGetsItWhenItIsLetGo) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault);
  std::optional<VaultPassLock> first;
  {
    auto taken = VaultPassLock::acquire(vault, CancelSignal());
    ASSERT_TRUE(taken) << taken.error().display();
    first.emplace(std::move(*taken));
  }
  EXPECT_TRUE(fs::exists(vault / kPassLockFile));
  EXPECT_FALSE(is_free(vault));

  const CancelSignal never;
  auto waiter = std::async(std::launch::async, [&] { return VaultPassLock::acquire(vault, never); });
  EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "taken while held";
  first.reset();
  auto second = waiter.get();
  ASSERT_TRUE(second) << second.error().display();
  EXPECT_FALSE(is_free(vault));
}

TEST(VaultPassLock, AWaitEndsWhenItsPassIsStopped) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault);
  auto held = VaultPassLock::acquire(vault, CancelSignal());
  ASSERT_TRUE(held);
  const CancelSignal stop;
  auto waiter = std::async(std::launch::async, [&] { return VaultPassLock::acquire(vault, stop); });
  stop.cancel();
  auto stopped = waiter.get();
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), SyncError::store(kPassCancelledText));
}

// A pass whose process is killed holds the vault no longer: the system lets go of the lock with the process.
TEST(VaultPassLock, GoesWithAProcessThatIsKilled) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    auto held = VaultPassLock::try_acquire(vault);
    const char told = held && held->has_value() ? 'y' : 'n';
    (void)!::write(ready[1], &told, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char told = 0;
  ASSERT_EQ(::read(ready[0], &told, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(told, 'y');
  EXPECT_FALSE(is_free(vault));
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(is_free(vault));
}

// Whatever stands where the lock goes that sync never writes through is refused with what is wrong and what to do,
// and nothing is made through it.
TEST(VaultPassLock, IsNeverTakenThroughALinkAndSaysWhatStandsInItsWay) {
  testing::TempVault dir;
  const struct {
    const char* what;
    std::function<void(const fs::path& vault, const fs::path& elsewhere)> plant;
    std::string at;  // relative to the vault
    const char* text;
    std::errc kind;
  } cases[] = {
      {"the lock file is a link",
       [](const fs::path& vault, const fs::path& elsewhere) {
         fs::create_directories(vault / ".velmora");
         std::ofstream(elsewhere / "file") << "keep me";
         fs::create_symlink(elsewhere / "file", vault / kPassLockFile);
       },
       std::string(kPassLockFile), kLockFileIsLinkText, std::errc::too_many_symbolic_link_levels},
      {"a folder stands where the lock file goes",
       [](const fs::path& vault, const fs::path&) { fs::create_directories(vault / kPassLockFile); },
       std::string(kPassLockFile), kLockFileIsFolderText, std::errc::is_a_directory},
      {".velmora is a link",
       [](const fs::path& vault, const fs::path& elsewhere) {
         fs::create_directories(vault);
         fs::create_directory_symlink(elsewhere, vault / ".velmora");
       },
       ".velmora", kAppFolderIsLinkText, std::errc::too_many_symbolic_link_levels},
      {"a file stands where .velmora goes",
       [](const fs::path& vault, const fs::path&) {
         fs::create_directories(vault);
         std::ofstream(vault / ".velmora") << "a file";
       },
       ".velmora", kAppFolderIsFileText, std::errc::not_a_directory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path vault = dir.root() / ("vault-" + std::to_string(&c - cases));
    const fs::path elsewhere = dir.root() / ("elsewhere-" + std::to_string(&c - cases));
    fs::create_directories(elsewhere);
    c.plant(vault, elsewhere);
    const auto before = fs::directory_iterator(elsewhere) == fs::directory_iterator();
    for (const bool waiting : {false, true}) {
      auto refused = waiting ? VaultPassLock::acquire(vault, CancelSignal()).error()
                             : VaultPassLock::try_acquire(vault).error();
      EXPECT_EQ(refused.kind(), SyncError::Io);
      EXPECT_EQ(refused.io_code(), c.kind);
      EXPECT_EQ(refused.detail(), std::string(c.text) + " (path: " + (vault / c.at).string() + ")");
    }
    EXPECT_EQ(fs::directory_iterator(elsewhere) == fs::directory_iterator(), before) << "made through the link";
  }
}

// A pass that must wait for another's lock tells its caller so when the wait begins, and again once it goes on; a
// lock free at once tells nothing.
TEST(VaultPassLock, TellsItsCallerWhenItWaitsAndWhenItGoesOn) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  std::vector<bool> told;
  std::mutex mutex;
  const VaultPassLock::WaitObserver observe = [&](bool waiting) {
    std::lock_guard lock(mutex);
    told.push_back(waiting);
  };
  std::optional<VaultPassLock> held;
  {
    auto taken = VaultPassLock::acquire(vault, CancelSignal(), observe);
    ASSERT_TRUE(taken) << taken.error().display();
    held.emplace(std::move(*taken));
  }
  EXPECT_TRUE(told.empty());
  const CancelSignal never;
  auto waiter = std::async(std::launch::async, [&] { return VaultPassLock::acquire(vault, never, observe); });
  for (int i = 0; i < 3000; ++i) {
    {
      std::lock_guard lock(mutex);
      if (!told.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(told, std::vector<bool>{true});
  }
  held.reset();
  ASSERT_TRUE(waiter.get());
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace vault_sync
