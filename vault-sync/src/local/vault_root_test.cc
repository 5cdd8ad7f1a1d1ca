#include "local/vault_root.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "local/local_files.h"
#include "support/temp_vault.h"
#include "support/time_bound.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What a vault path leads to: the place it names after every link ("" for the root), or why it leads nowhere.
TEST(VaultRoot, FollowsLinksOnlyInsideTheVaultAndNeverIntoItsGuardedFolder) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  const fs::path outside = dir.root() / "outside";
  dir.write("outside/secret.md", "outside");
  dir.write("vault/notes/a.md", "a");
  dir.write("vault/other/b.md", "b");
  dir.write("vault/.velmora/sync.key", "key");
  dir.write("vault/.velmora/workspace.json", "{}");
  // The vault as the user names it, through a link of their own: absolute links may name it either way.
  fs::create_directory_symlink(vault, dir.root() / "vault-alias");
  const auto link = [&](const char* target, const char* at) { fs::create_symlink(target, vault / at); };
  link("a.md", "notes/same.md");
  link("../other", "notes/folder");
  link("../other/../notes/a.md", "notes/round.md");
  link("../../vault/notes/a.md", "notes/back-in.md");  // leaves the root by "..", and comes back by its name
  fs::create_symlink(vault / "notes/a.md", vault / "notes/absolute.md");
  fs::create_symlink(dir.root() / "vault-alias/notes/a.md", vault / "notes/alias.md");
  link("../../outside/secret.md", "notes/escape.md");
  fs::create_symlink(outside / "secret.md", vault / "notes/escape-absolute.md");
  link("../../vault-alias/../outside/secret.md", "notes/escape-round.md");
  link("/", "notes/root-of-all.md");
  link("../.velmora/sync.key", "notes/key.md");
  link("../.velmora", "notes/app");
  link("./../.velmora/../notes/a.md", "notes/through-app.md");
  link("loop-b", "notes/loop-a");
  link("loop-a", "notes/loop-b");
  link("missing.md", "notes/dangling.md");
  link("..", "notes/up");

  auto root = VaultRoot::open(dir.root() / "vault-alias", ".velmora");
  ASSERT_TRUE(root) << root.error().message();
  const struct {
    const char* path;
    const char* place;  // where it leads; null when refused
    VaultRefusal::Kind refused = VaultRefusal::Missing;
  } cases[] = {
      {"notes/a.md", "notes/a.md"},
      {"notes/same.md", "notes/a.md"},
      {"notes/folder/b.md", "other/b.md"},
      {"notes/round.md", "notes/a.md"},
      {"notes/back-in.md", "notes/a.md"},
      {"notes/absolute.md", "notes/a.md"},
      {"notes/alias.md", "notes/a.md"},
      {"notes/up", ""},
      {"notes/through-app.md", "notes/a.md"},
      {".velmora/sync.key", ".velmora/sync.key"},  // reached directly, the folder is like any other
      {".velmora/workspace.json", ".velmora/workspace.json"},
      {"notes/escape.md", nullptr, VaultRefusal::Outside},
      {"notes/escape-absolute.md", nullptr, VaultRefusal::Outside},
      {"notes/escape-round.md", nullptr, VaultRefusal::Outside},
      {"notes/root-of-all.md", nullptr, VaultRefusal::Outside},
      {"notes/key.md", nullptr, VaultRefusal::AppFolder},
      {"notes/app/workspace.json", nullptr, VaultRefusal::AppFolder},
      {"notes/app", nullptr, VaultRefusal::AppFolder},
      {"notes/loop-a", nullptr, VaultRefusal::Missing},
      {"notes/dangling.md", nullptr, VaultRefusal::Missing},
      {"notes/a.md/x", nullptr, VaultRefusal::Missing},
      {"notes/none.md", nullptr, VaultRefusal::Missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto found = root->find(c.path);
    if (c.place == nullptr) {
      ASSERT_FALSE(found);
      EXPECT_EQ(found.error().kind, c.refused);
      continue;
    }
    ASSERT_TRUE(found) << found.error().kind << " " << found.error().error.message();
    EXPECT_EQ(found->place, c.place);
    EXPECT_FALSE(S_ISLNK(found->status.st_mode));
    EXPECT_EQ(found->through_link, std::string(c.path) != c.place);
  }
}

// Links whose targets go deep into the vault and all the way back ("d/d/…/../../…", as long as a target may be),
// chained as far as links may be: each ".." costs one step, not a walk from the root again, so resolving them takes
// a moment, not minutes (and a vault of such links never holds a scan for hours).
TEST(VaultRoot, AChainOfLinksThatGoDeepAndBackResolvesInAMoment) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  dir.write("vault/end.md", "the end of the chain");
  constexpr int kLevels = 800;
  testing::make_nested_folders(vault, kLevels);
  std::string there_and_back;
  for (int i = 0; i < kLevels; ++i) there_and_back += "d/";
  for (int i = 0; i < kLevels; ++i) there_and_back += "../";
  constexpr int kLinks = 39;
  for (int i = 0; i < kLinks; ++i) {
    const std::string next = i + 1 < kLinks ? "l" + std::to_string(i + 1) : "end.md";
    fs::create_symlink(there_and_back + next, vault / ("l" + std::to_string(i)));
  }
  auto root = VaultRoot::open(vault, ".velmora");
  ASSERT_TRUE(root);
  const auto start = std::chrono::steady_clock::now();
  auto found = root->find("l0");
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(found) << found.error().kind << " " << found.error().error.message();
  EXPECT_EQ(found->place, "end.md");
  // About 60,000 steps: a small fraction of a second on a quiet machine.
  EXPECT_TRUE(testing::took_less_than("a chain of 39 links 800 folders deep and back", took, 5s));
}

TEST(VaultRoot, ReadsOnlyTheRegularFileItFoundNeverWaitingOnAPipe) {
  testing::TempVault dir;
  dir.write("vault/notes/a.md", "first");
  ASSERT_EQ(::mkfifo((dir.root() / "vault/notes/pipe").c_str(), 0600), 0);
  auto root = VaultRoot::open(dir.root() / "vault");
  ASSERT_TRUE(root);

  auto found = root->find("notes/a.md");
  ASSERT_TRUE(found);
  // Replaced under its name after it was found: what is read is the file found.
  fs::rename(dir.root() / "vault/notes/a.md", dir.root() / "vault/notes/moved.md");
  dir.write("vault/notes/a.md", "put in its place");
  auto opened = VaultRoot::open_for_reading(*found);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(read_open_file(opened->get(), "notes/a.md").value(), "first");

  auto pipe = root->find("notes/pipe");
  ASSERT_TRUE(pipe);
  EXPECT_EQ(VaultRoot::open_for_reading(*pipe).error(), std::errc::invalid_argument);
  auto folder = root->find("notes");
  ASSERT_TRUE(folder);
  EXPECT_EQ(VaultRoot::open_for_reading(*folder).error(), std::errc::is_a_directory);
  EXPECT_EQ(VaultRoot::open(dir.root() / "missing").error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace vault_sync
