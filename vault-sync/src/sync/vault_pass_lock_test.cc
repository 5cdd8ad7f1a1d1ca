#include "sync/vault_pass_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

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

TEST(VaultPassLock, IsNeverTakenThroughASymbolicLink) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault / ".velmora");
  std::ofstream(dir.root() / "elsewhere") << "keep me";
  fs::create_symlink(dir.root() / "elsewhere", vault / kPassLockFile);
  auto refused = VaultPassLock::try_acquire(vault);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), SyncError::Io);
  EXPECT_EQ(refused.error().detail(), "Too many levels of symbolic links (path: " + (vault / kPassLockFile).string() + ")");
}

}  // namespace
}  // namespace vault_sync
