// What a pass's staged writes hold until the commit: content new to the vault is flushed with the mode it will have
// as soon as it is spooled (the commit then only renames it), while content that replaces a file stays readable by
// its owner alone until the commit gives it that file's mode.

#include "sync/pass_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "local/local_files.h"
#include "scan/content_hash.h"
#include "support/temp_vault.h"
#include "sync/staged_changes.h"
#include "sync/vault_pass_lock.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

unsigned mode_of(const fs::path& path) { return static_cast<unsigned>(fs::status(path).permissions()); }

TEST(PassStateStagedWrites, NewFilesAreFlushedWithTheirModeAndReplacementsStayOwnerOnlyUntilTheCommit) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault / ".velmora");
  fs::create_directories(vault / "notes");
  std::ofstream(vault / "notes/shared.md") << "old";
  fs::permissions(vault / "notes/shared.md", static_cast<fs::perms>(0640));
  const SyncEngine engine{R2Store("account", "bucket", "key-id", "secret"), vault, std::nullopt, MasterKey{}};
  auto lock = VaultPassLock::try_acquire(vault);
  ASSERT_TRUE(lock && lock->has_value());
  PassState state(engine, **lock, "device", Manifest{}, ShardEtagMap{}, Manifest{});
  const auto scanned = local_file_metadata(vault / "notes/shared.md");
  ASSERT_TRUE(scanned);
  state.scanned.emplace("notes/shared.md", ExpectedFile{true, scanned->size, scanned->modified, content_hash("old")});

  const auto text = [](const std::string& t) { return std::vector<std::uint8_t>(t.begin(), t.end()); };
  ASSERT_TRUE(state.stage_write("notes/new.md", text("new")));
  ASSERT_TRUE(state.stage_write("notes/shared.md", text("replaced")));
  ASSERT_EQ(state.staged_writes.size(), 2u);
  const StagedWrite& fresh = state.staged_writes[0];
  const StagedWrite& replacing = state.staged_writes[1];
  ASSERT_FALSE(fresh.spooled.empty());
  ASSERT_FALSE(replacing.spooled.empty());
  EXPECT_EQ(fresh.spooled_mode, new_vault_file_mode("notes/new.md"));
  EXPECT_EQ(mode_of(vault / ".velmora" / fresh.spooled), new_vault_file_mode("notes/new.md"));
  EXPECT_EQ(replacing.spooled_mode, std::nullopt);
  EXPECT_EQ(mode_of(vault / ".velmora" / replacing.spooled), 0600u);

  auto left = apply_staged_changes(vault, state.staged_writes, {}, &state.spool);
  ASSERT_TRUE(left) << left.error().display();
  EXPECT_TRUE(left->changed_since_scan.empty());
  EXPECT_EQ(mode_of(vault / "notes/new.md"), new_vault_file_mode("notes/new.md"));
  EXPECT_EQ(mode_of(vault / "notes/shared.md"), 0640u);

  // A conflict copy of a private note is new to the vault but takes its original's mode: flushed early with that
  // mode, never with the usual one. The sync settings stay owner-only whatever is asked.
  EXPECT_EQ(state.early_flush_mode("notes/private (conflict).md", 0600), std::optional<mode_t>(0600));
  EXPECT_EQ(state.early_flush_mode(".velmora/sync-config.json", 0644), std::optional<mode_t>(0600));
  EXPECT_EQ(state.early_flush_mode("notes/shared.md", 0600), std::nullopt);
}

}  // namespace
}  // namespace vault_sync
