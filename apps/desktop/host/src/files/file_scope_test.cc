/*
 * Checks the file scope against real files and links in a temporary folder, since its answers
 * depend on how links resolve. The fixture rebuilds one tree for every test and grants one folder
 * and one file in it; its tests then only ask check(). The grant tests start from an empty scope
 * of their own, so that refused grants can be shown to admit nothing. The last test compares path
 * texts alone and touches no file.
 */
#include "files/file_scope.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "files/temp_dir_for_test.h"

namespace velmora::files {
namespace {

namespace fs = std::filesystem;

class FileScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.write("Vault/notes/a.md", "a");
    // Vault2 and picked.txt2 begin with the text of a granted path, so a plain prefix comparison
    // would wrongly admit them.
    tmp.write("Vault2/secret.md", "s");
    tmp.write("outside/x.md", "x");
    tmp.write("picked.txt", "p");
    tmp.write("picked.txt2", "q");
    fs::create_directory_symlink(tmp / "outside", tmp / "Vault/escape");
    fs::create_symlink(tmp / "outside/x.md", tmp / "Vault/escape.md");
    fs::create_symlink(tmp / "Vault/notes/a.md", tmp / "Vault/inner-link.md");
    // The target does not exist. Were the link taken for a missing tail and kept as written, it
    // would pass as a path inside Vault while leading outside.
    fs::create_symlink(tmp / "outside/new.md", tmp / "Vault/dangling.md");
    ASSERT_TRUE(scope.grant_folder(tmp / "Vault").ok());
    ASSERT_TRUE(scope.grant_file(tmp / "picked.txt").ok());
  }

  TempDir tmp;
  FileScope scope;
};

TEST_F(FileScopeTest, AdmitsOnlyWhatLiesInAGrantAfterResolvingLinks) {
  struct Case {
    std::string path;
    bool admitted;
    std::string resolved;  // when admitted
  };
  // Answers are canonical, so these comparisons hold only while the temporary folder's own path
  // contains no link.
  const std::string v = tmp / "Vault";
  // A ".." is refused even where it would stay inside: notes/.. is Vault itself. The NUL case
  // passes its length, 3, because the text would otherwise end at the NUL.
  const Case cases[] = {
      {v, true, v},
      {v + "/", true, v},
      {v + "/notes/a.md", true, v + "/notes/a.md"},
      {v + "/./notes//a.md", true, v + "/notes/a.md"},
      {v + "/notes/new.md", true, v + "/notes/new.md"},
      {v + "/new/deeper/file.md", true, v + "/new/deeper/file.md"},
      {v + "/inner-link.md", true, v + "/notes/a.md"},
      {v + "/notes/../../outside/x.md", false, ""},
      {v + "/notes/..", false, ""},
      {tmp / "Vault2/secret.md", false, ""},
      {tmp / "Vault2", false, ""},
      {v + "/escape/x.md", false, ""},
      {v + "/escape", false, ""},
      {v + "/escape.md", false, ""},
      {v + "/dangling.md", false, ""},
      {tmp / "picked.txt", true, tmp / "picked.txt"},
      {tmp / "picked.txt2", false, ""},
      {tmp / "picked.txt/inner", false, ""},
      {tmp.path(), false, ""},
      {"/", false, ""},
      {"", false, ""},
      {"Vault/notes/a.md", false, ""},
      {"./notes", false, ""},
      {v + "/notes/a.md" + std::string("\0/x", 3), false, ""},
  };
  for (const Case& c : cases) {
    const ScopeResult result = scope.check(c.path);
    EXPECT_EQ(result.ok(), c.admitted) << c.path;
    // EXPECT_EQ does not stop the test, so a wrongly refused case must not be dereferenced here.
    if (c.admitted && result.ok()) {
      EXPECT_EQ(*result, c.resolved) << c.path;
    }
  }
}

TEST_F(FileScopeTest, RefusalsNameTheReason) {
  EXPECT_EQ(scope.check("").error().message, "empty path");
  EXPECT_EQ(scope.check("notes/a.md").error().message, "path is not absolute: notes/a.md");
  EXPECT_EQ(scope.check(std::string("/a\0b", 4)).error().message, "path contains a NUL byte");
  EXPECT_EQ(scope.check("/a/../b").error().message, "path contains a \"..\" component: /a/../b");
  // Starts inside the grant, so only the length can refuse it. Steps of two bytes end at 4,096 or
  // 4,097, both over the limit.
  std::string deep = tmp / "Vault/notes";
  while (deep.size() < 4096) deep += "/d";
  EXPECT_EQ(scope.check(deep).error().message, "path is too long: 4,096 bytes or more");
  EXPECT_EQ(scope.check(tmp / "Vault2/secret.md").error().message,
            "path not allowed by the file scope: " + (tmp / "Vault2/secret.md"));
}

TEST_F(FileScopeTest, NoFollowKeepsAFinalLinkItself) {
  const ScopeResult link = scope.check(tmp / "Vault/escape.md", LastComponent::NoFollow);
  ASSERT_TRUE(link.ok());
  EXPECT_EQ(*link, tmp / "Vault/escape.md");
  // Only the last component is spared: escape stands in the middle, is still followed and leads
  // outside.
  EXPECT_FALSE(scope.check(tmp / "Vault/escape/x.md", LastComponent::NoFollow).ok());
}

TEST(FileScopeGrant, RefusesRootRelativeEmptyAndDotDotAndStoresCanonicalPaths) {
  TempDir tmp;
  tmp.write("real/a.md", "a");
  fs::create_directory_symlink(tmp / "real", tmp / "alias");
  // Shows that the root is recognised after resolving, not by its spelling.
  fs::create_directory_symlink("/", tmp / "to-root");
  FileScope scope;
  EXPECT_EQ(scope.grant_folder("/").error().message, "cannot grant the file-system root to the file scope");
  EXPECT_EQ(scope.grant_folder(tmp / "to-root").error().message,
            "cannot grant the file-system root to the file scope");
  EXPECT_EQ(scope.grant_folder("").error().message, "cannot grant an empty path to the file scope");
  EXPECT_EQ(scope.grant_folder("relative").error().message, "cannot grant folder: path is not absolute: relative");
  EXPECT_FALSE(scope.grant_file(tmp / "real/../real/a.md").ok());
  EXPECT_FALSE(scope.check(tmp / "real/a.md").ok()) << "failed grants admit nothing";

  ASSERT_TRUE(scope.grant_folder(tmp / "alias").ok());
  EXPECT_TRUE(scope.check(tmp / "real/a.md").ok()) << "the grant is of the folder the link names";
  EXPECT_TRUE(scope.check(tmp / "alias/a.md").ok());
}

TEST(FileScopeGrant, AFolderThatDoesNotExistYetCanBeGranted) {
  TempDir tmp;
  FileScope scope;
  ASSERT_TRUE(scope.grant_folder(tmp / "new/vault").ok());
  EXPECT_TRUE(scope.check(tmp / "new/vault/insights/a.md").ok());
  // The missing part of a grant is kept whole, so sharing the folder "new" is not enough.
  EXPECT_FALSE(scope.check(tmp / "new/other").ok());
}

TEST(PathIsWithin, ComparesWholeComponents) {
  EXPECT_TRUE(path_is_within("/home/u/Vault", "/home/u/Vault"));
  EXPECT_TRUE(path_is_within("/home/u/Vault/a", "/home/u/Vault"));
  // The text matches up to "2", where only a slash or the end would do.
  EXPECT_FALSE(path_is_within("/home/u/Vault2", "/home/u/Vault"));
  EXPECT_FALSE(path_is_within("/home/u/Vaul", "/home/u/Vault"));
  EXPECT_FALSE(path_is_within("/home/u", "/home/u/Vault"));
}

}  // namespace
}  // namespace velmora::files
