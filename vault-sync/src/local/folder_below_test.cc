/*
 * Opens a table of relative paths below one test folder and compares each outcome with the
 * expected errno. The tree holds a link leading outside and one leading back inside, and both must
 * be refused alike. All cases share the tree, so folders made by one remain for the later ones.
 */
#include "local/folder_below.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_vault.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

TEST(OpenFolderBelow, OpensOnlyRealFoldersAndRefusesALinkAnywhereOnTheWay) {
  testing::TempVault v;
  testing::TempVault outside;
  fs::create_directories(v.path("a/b"));
  fs::create_directories(outside.path("c"));
  fs::create_symlink(outside.root(), v.path("a/link"));
  fs::create_symlink(v.path("a/b"), v.path("inner"));
  v.write("a/file", "f");
  UniqueFd root(::open(v.root().c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  // With create, making a/link reports that it exists, which is passed over; the open after it
  // then refuses the link, so c is never reached.
  const struct {
    const char* relative;
    bool create;
    int error;  // 0: opens
  } cases[] = {
      {"", false, 0},
      {"a/b", false, 0},
      {"a/link", false, ELOOP},
      {"a/link/c", true, ELOOP},
      {"inner", false, ELOOP},  // a link inside the vault, too: the walk names real folders only
      {"a/file", false, ENOTDIR},
      {"a/missing", false, ENOENT},
      {"a/new/deeper", true, 0},
      {"a/../a", false, EINVAL},
  };
  for (const auto& c : cases) {
    auto opened = open_folder_below(root.get(), c.relative, c.create);
    if (c.error == 0) {
      EXPECT_TRUE(opened) << c.relative << ": " << (opened ? "" : opened.error().message());
    } else {
      ASSERT_FALSE(opened) << c.relative;
      EXPECT_EQ(opened.error().value(), c.error) << c.relative;
    }
  }
  EXPECT_TRUE(fs::is_directory(v.path("a/new/deeper")));
  EXPECT_FALSE(fs::exists(outside.path("c/x"))) << "nothing was made through the link";
}

}  // namespace
}  // namespace vault_sync
