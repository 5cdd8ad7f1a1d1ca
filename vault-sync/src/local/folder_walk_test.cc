#include "local/folder_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "paths/vault_paths.h"
#include "support/temp_vault.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_below(const fs::path& folder) {
  std::vector<std::string> names;
  walk_folder_entries(folder.string(), [&](const WalkedEntry& entry) { names.emplace_back(entry.name); });
  std::sort(names.begin(), names.end());
  return names;
}

// A tree thousands of folders deep is counted as far as a vault path goes, without a frame per level; a link back
// to an ancestor and a second name of a folder add nothing.
TEST(FolderWalk, EndsOnADeepTreeAndOnLinkCycles) {
  testing::TempVault dir;
  dir.write("top.md", "t");
  testing::make_nested_folders(dir.root(), 2100, "bottom.md");
  testing::make_nested_folders(dir.root() / "d", kMaxVaultPathDepth - 2, "deepest.md");
  dir.write("loop/inner.md", "i");
  fs::create_directory_symlink(dir.root() / "loop", dir.root() / "loop/again");
  fs::create_directory_symlink(dir.root() / "loop", dir.root() / "second-name");
  EXPECT_EQ(names_below(dir.root()), (std::vector<std::string>{"deepest.md", "inner.md", "top.md"}));
}

}  // namespace
}  // namespace vault_sync
