/*
 * Builds an entry x in a fresh folder for each case, then asks first whether it is an empty tree
 * and next to remove it, expecting the same answer from both. Entries are counted before and
 * after, so a partial removal shows even where the call returned false as expected. The question
 * must come first, since the removal changes the tree.
 */
#include "local/empty_folder_tree.h"

#include <gtest/gtest.h>
#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "local/unique_fd.h"
#include "support/temp_vault.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

// Only a folder holding nothing but folders as empty gives way; anything else in it keeps it, and all of it, whole.
TEST(RemoveEmptyFolderTree, RemovesOnlyAFolderThatHoldsNothing) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& x)> make;  // makes "x" below the test folder
    bool removed;
  };
  const Case cases[] = {
      {"an empty folder", [](const fs::path& x) { fs::create_directory(x); }, true},
      {"empty folders inside", [](const fs::path& x) { fs::create_directories(x / "a/b"); fs::create_directory(x / "c"); },
       true},
      {"a file deep inside",
       [](const fs::path& x) {
         // The empty sibling c is the trap: removing as the walk goes could take it before
         // a/b/kept.txt is found.
         fs::create_directories(x / "a/b");
         fs::create_directory(x / "c");
         std::ofstream(x / "a/b/kept.txt") << "kept";
       },
       false},
      {"a link inside", [](const fs::path& x) { fs::create_directories(x / "a"); fs::create_symlink("nowhere", x / "a/l"); },
       false},
      {"a link to an empty folder",
       [](const fs::path& x) { fs::create_directory(x.parent_path() / "empty"); fs::create_directory_symlink("empty", x); },
       false},
      {"a file", [](const fs::path& x) { std::ofstream(x) << ""; }, false},
      {"nothing", [](const fs::path&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempVault dir;
    const fs::path x = dir.root() / "x";
    c.make(x);
    std::size_t before = 0;
    // The iterator counts links without entering them: a link x beside the folder empty makes 2.
    for (auto it = fs::recursive_directory_iterator(dir.root()); it != fs::recursive_directory_iterator(); ++it) ++before;
    UniqueFd parent(::open(dir.root().c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(parent.valid());
    EXPECT_EQ(is_empty_folder_tree(parent.get(), "x"), c.removed);
    EXPECT_EQ(remove_empty_folder_tree(parent.get(), "x"), c.removed);
    std::size_t after = 0;
    for (auto it = fs::recursive_directory_iterator(dir.root()); it != fs::recursive_directory_iterator(); ++it) ++after;
    if (!c.removed) EXPECT_EQ(after, before) << "something was removed from a folder that holds something";
    else EXPECT_EQ(after, 0u);
  }
}

}  // namespace
}  // namespace vault_sync
