#include "sync/staged_changes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_vault.h"
#include "sync/write_spool.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

StagedWrite in_memory(fs::path path, const std::string& text) { return StagedWrite{std::move(path), bytes(text), {}}; }

TEST(ApplyStagedChanges, WritesThroughTemporaryFilesAndRemovesAfterwards) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault / "old");
  std::ofstream(vault / "old/gone.md") << "x";
  std::ofstream(vault / "keep.md") << "previous";

  ASSERT_TRUE(apply_staged_changes(vault,
                                   {in_memory(vault / "new/deep/a.md", "alpha"), in_memory(vault / "keep.md", "fresh")},
                                   {vault / "old/gone.md", vault / "never-there.md"}));
  EXPECT_EQ(read_text(vault / "new/deep/a.md"), "alpha");
  EXPECT_EQ(read_text(vault / "keep.md"), "fresh");
  EXPECT_FALSE(fs::exists(vault / "old/gone.md"));
  for (const auto& entry : fs::recursive_directory_iterator(vault))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(ApplyStagedChanges, NeverWritesOrRemovesThroughALinkOutOfTheVault) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault", outside = dir.root() / "outside";
  fs::create_directories(vault / "inner");
  fs::create_directories(outside);
  std::ofstream(outside / "victim.md") << "keep me";
  fs::create_directory_symlink(outside, vault / "escape");
  fs::create_directory_symlink(vault / "inner", vault / "alias");

  auto refused = apply_staged_changes(vault, {in_memory(vault / "escape/new.md", "x")}, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), SyncError::Io);
  EXPECT_FALSE(fs::exists(outside / "new.md"));

  ASSERT_TRUE(apply_staged_changes(vault, {}, {vault / "escape/victim.md"}));
  EXPECT_EQ(read_text(outside / "victim.md"), "keep me");

  // A link that stays inside the vault is followed.
  ASSERT_TRUE(apply_staged_changes(vault, {in_memory(vault / "alias/b.md", "b")}, {}));
  EXPECT_EQ(read_text(vault / "inner/b.md"), "b");
}

TEST(ApplyStagedChanges, FirstFailingWriteStopsTheRest) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault);
  std::ofstream(vault / "file") << "a plain file, not a folder";
  std::ofstream(vault / "remove-me.md") << "x";
  auto failed = apply_staged_changes(
      vault, {in_memory(vault / "first.md", "1"), in_memory(vault / "file/child.md", "2"), in_memory(vault / "third.md", "3")},
      {vault / "remove-me.md"});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), SyncError::Io);
  EXPECT_NE(failed.error().detail().find("(path: "), std::string::npos);
  EXPECT_TRUE(fs::exists(vault / "first.md"));
  EXPECT_FALSE(fs::exists(vault / "third.md"));
  EXPECT_TRUE(fs::exists(vault / "remove-me.md"));
}

TEST(ApplyStagedChanges, SpooledContentIsPlacedByRenameAndUnplacedSpoolFilesGo) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault / ".velmora");
  std::ofstream(vault / ".velmora/.sync-staged.tmp-0badf00d") << "left by a crash";
  {
    WriteSpool spool(vault);
    EXPECT_FALSE(fs::exists(vault / ".velmora/.sync-staged.tmp-0badf00d"));
    auto placed = spool.put(bytes("downloaded"));
    auto dropped = spool.put(bytes("never placed"));
    ASSERT_TRUE(placed && placed->has_value());
    ASSERT_TRUE(dropped && dropped->has_value());
    ASSERT_TRUE(apply_staged_changes(vault, {StagedWrite{vault / "notes/n.md", {}, **placed}}, {}, &spool));
    EXPECT_EQ(read_text(vault / "notes/n.md"), "downloaded");
    EXPECT_TRUE(fs::exists(vault / ".velmora" / **dropped));
  }
  std::size_t left = 0;
  for (const auto& item : fs::directory_iterator(vault / ".velmora")) left += item.path().filename() != "";
  EXPECT_EQ(left, 0u) << "spool files outlived their pass";

  // Without a ".velmora" folder of its own the spool keeps nothing and the caller holds the bytes.
  const fs::path bare = dir.root() / "bare";
  fs::create_directories(bare);
  WriteSpool none(bare);
  auto kept = none.put(bytes("x"));
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->has_value());
}

}  // namespace
}  // namespace vault_sync
