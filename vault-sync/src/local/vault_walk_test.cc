#include "local/vault_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <pthread.h>

#include "paths/vault_paths.h"
#include "support/temp_vault.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

struct Walked {
  std::vector<std::string> files;  // sorted
  std::vector<LeftOut> left_out;
};

Walked walk(const fs::path& vault, std::string guarded = ".velmora") {
  auto root = VaultRoot::open(vault, std::move(guarded));
  EXPECT_TRUE(root) << root.error().message();
  Walked out;
  auto walked = walk_vault(
      *root, [&](const WalkedFile& file) { out.files.push_back(file.path); },
      [&](LeftOut left) { out.left_out.push_back(std::move(left)); });
  EXPECT_TRUE(walked) << walked.error().message();
  std::sort(out.files.begin(), out.files.end());
  return out;
}

std::string nested(std::size_t levels) {
  std::string path;
  for (std::size_t i = 0; i < levels; ++i) path += (i == 0 ? "d" : "/d");
  return path;
}

// Folders nested far deeper than any vault's, on a thread whose stack is small: the walk keeps no frame per level,
// stops where a vault path ends, and says which folder it did not enter. The files above it are walked.
TEST(VaultWalk, AFolderNestedThousandsDeepEndsWhereAVaultPathEndsNeverOnTheStack) {
  testing::TempVault dir;
  dir.write("vault/notes/a.md", "a");
  testing::make_nested_folders(dir.root() / "vault", 2100, "bottom.md", "deep");
  testing::make_nested_folders(dir.root() / "vault/notes", kMaxVaultPathDepth - 2, "deepest.md", "just deep enough");
  Walked walked;
  // 256 KiB of stack: a frame per level, with a path-sized buffer in it, would run out a few dozen levels down.
  pthread_attr_t attributes;
  ASSERT_EQ(::pthread_attr_init(&attributes), 0);
  ASSERT_EQ(::pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  struct Job {
    fs::path vault;
    Walked* out;
  } job{dir.root() / "vault", &walked};
  ASSERT_EQ(::pthread_create(
                &thread, &attributes,
                [](void* arg) -> void* {
                  auto* job = static_cast<Job*>(arg);
                  *job->out = walk(job->vault);
                  return nullptr;
                },
                &job),
            0);
  ASSERT_EQ(::pthread_join(thread, nullptr), 0);
  ::pthread_attr_destroy(&attributes);

  EXPECT_EQ(walked.files,
            (std::vector<std::string>{"notes/a.md", "notes/" + nested(kMaxVaultPathDepth - 2) + "/deepest.md"}));
  ASSERT_EQ(walked.left_out.size(), 1u);
  EXPECT_EQ(walked.left_out[0].path, nested(kMaxVaultPathDepth));
  EXPECT_EQ(walked.left_out[0].why, LeftOut::TooDeep);
  EXPECT_TRUE(walked.left_out[0].folder);
}

TEST(VaultWalk, LeavesOutPathsLongerThanAVaultPathAndLinksOutOfTheVaultOrIntoItsGuardedFolder) {
  testing::TempVault dir;
  dir.write("outside/x.md", "outside");
  dir.write("vault/notes/a.md", "a");
  dir.write("vault/.velmora/sync-config.json", "{}");
  dir.write("vault/.velmora/sync.key", "key");
  std::string folder;
  for (int i = 0; i < 20; ++i) folder += std::string(200, static_cast<char>('a' + i)) + "/";
  dir.write("vault/" + folder + "fits.md", "x");                    // 4027 bytes
  dir.write("vault/" + folder + std::string(100, 'z') + ".md", "x");  // 4123 bytes
  const fs::path vault = dir.root() / "vault";
  fs::create_symlink("../../outside/x.md", vault / "notes/out.md");
  fs::create_symlink("../.velmora/sync.key", vault / "notes/key.md");
  fs::create_symlink("../.velmora", vault / "notes/app");
  fs::create_symlink("sync-config.json", vault / ".velmora/settings-alias.json");
  fs::create_symlink("..", vault / "notes/up");  // a cycle: never followed

  const Walked walked = walk(vault);
  EXPECT_EQ(walked.files, (std::vector<std::string>{".velmora/sync-config.json", ".velmora/sync.key",
                                                    folder + "fits.md", "notes/a.md"}));
  std::vector<std::pair<std::string, LeftOut::Why>> left;
  for (const LeftOut& l : walked.left_out) left.emplace_back(l.path, l.why);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::pair<std::string, LeftOut::Why>>{
                      {".velmora/settings-alias.json", LeftOut::IntoAppFolder},
                      {folder + std::string(100, 'z') + ".md", LeftOut::TooLong},
                      {"notes/app", LeftOut::IntoAppFolder},
                      {"notes/key.md", LeftOut::IntoAppFolder},
                      {"notes/out.md", LeftOut::LeadsOutside},
                  }));
}

}  // namespace
}  // namespace vault_sync
