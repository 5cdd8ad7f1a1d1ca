/*
 * Exercises the vault operations on real temporary folders and pins the fixed layout with a second
 * copy written out here. The init_vault tests cover a new folder, a vault with content, a blocked
 * folder and refused paths; the rest cover recognition, granting and size counting. Each test
 * makes the TempDir and FileScope it uses, so no grant carries over from one to the next.
 */
#include "vault/vault_operations.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "files/temp_dir_for_test.h"
#include "paths/vault_paths.h"
#include "support/temp_vault.h"
#include "vault/vault_layout.h"

namespace velmora::vault {
namespace {

namespace fs = std::filesystem;
using files::FileScope;
using files::TempDir;

// Spelled out rather than taken from vault_folders, so a changed or reordered list fails the test
// instead of changing the expectation with it.
const char* const kFolders[] = {
    ".velmora/content/calendar", ".velmora/content/performance", ".velmora/content/banks/hooks",
    ".velmora/content/banks/frames", ".velmora/content/banks/stories", ".velmora/daily-logs", "insights",
    "connections", "literature", "ideas", "big-ideas", "reference", "projects", "areas", "mocs", "feed", "sparks",
    "archive",
};

struct Golden {
  const char* path;
  const char* bytes;
};

// Raw text rather than JSON values, so that indent, key order and the missing final newline are
// compared as bytes. The order has to match default_vault_files, because the test pairs the two by
// index.
const Golden kDefaults[] = {
    {".velmora/workspace.json",
     "{\n  \"activeNoteId\": null,\n  \"activeNoteType\": null,\n  \"activeView\": \"command\",\n"
     "  \"outcomeLocked\": false,\n  \"sidebarOpen\": true\n}"},
    {".velmora/settings.json", "{\n  \"theme\": \"light\"\n}"},
    {".velmora/today.json",
     "{\n  \"date\": \"\",\n  \"kpi\": {\n    \"focusMin\": 0,\n    \"insights\": 0,\n    \"notesProcessed\": 0,\n"
     "    \"tasks\": 0\n  },\n  \"primaryOutcome\": \"\",\n  \"timeBlocks\": [],\n  \"top3\": []\n}"},
    {".velmora/weekly-review.json",
     "{\n  \"available\": false,\n  \"current\": {\n    \"audienceSignals\": 0,\n    \"flaggedFeedItems\": 0,\n"
     "    \"kpiActuals\": {},\n    \"publishedPieces\": 0,\n    \"stalledProjects\": [],\n    \"week\": \"\"\n  }\n}"},
    {".velmora/meta.json",
     "{\n  \"health\": {},\n  \"ideaIncubator\": [],\n  \"learningThemes\": [],\n  \"moc_candidates\": [],\n"
     "  \"openQuestions\": []\n}"},
    {".velmora/content/north-star.md", "---\naudience: \npromise: \nthemes: []\n---\n"},
};

TEST(InitVault, AFreshFolderGetsEveryFolderAndTheExactDefaultBytes) {
  TempDir tmp;
  FileScope scope;
  ASSERT_TRUE(init_vault(scope, tmp / "My Vault").ok());
  for (const char* folder : kFolders) EXPECT_TRUE(fs::is_directory(tmp / ("My Vault/" + std::string(folder)))) << folder;
  // Stops on a size mismatch, since the loop below indexes both lists with the same i.
  ASSERT_EQ(default_vault_files().size(), std::size(kDefaults));
  for (std::size_t i = 0; i < std::size(kDefaults); ++i) {
    EXPECT_EQ(default_vault_files()[i].path, kDefaults[i].path);
    EXPECT_EQ(tmp.read("My Vault/" + std::string(kDefaults[i].path)), kDefaults[i].bytes) << kDefaults[i].path;
  }
  // The five lines take 4 + 11 + 10 + 11 + 4 bytes, counting the blank after "audience:" and after
  // "promise:".
  EXPECT_EQ(tmp.read("My Vault/.velmora/content/north-star.md").size(), 40u);
  EXPECT_EQ(vault_folders(), std::vector<std::string>(std::begin(kFolders), std::end(kFolders)));
  // The note does not exist; a grant also has to cover names still to be created.
  EXPECT_TRUE(scope.check(tmp / "My Vault/insights/new.md").ok()) << "the vault is granted";
  const auto root = scope.walk_root(tmp / "My Vault/insights/new.md");
  ASSERT_TRUE(root.has_value());
  // This rests on the second grant_folder call, at the end of init_vault, as the first one ran
  // before the folder existed.
  EXPECT_TRUE(root->identity.has_value()) << "the grant holds the folder just made, not whatever comes there later";
}

TEST(InitVault, AnExistingVaultKeepsItsStateAndNotes) {
  TempDir tmp;
  // Two of the six default files exist beforehand, so init_vault has to meet EEXIST and still go
  // on to write the others.
  tmp.write("v/.velmora/today.json", "{\"date\":\"2025-03-01\"}");
  tmp.write("v/.velmora/content/north-star.md", "mine");
  tmp.write("v/insights/a.md", "note");
  FileScope scope;
  ASSERT_TRUE(init_vault(scope, tmp / "v").ok());
  EXPECT_EQ(tmp.read("v/.velmora/today.json"), "{\"date\":\"2025-03-01\"}");
  EXPECT_EQ(tmp.read("v/.velmora/content/north-star.md"), "mine");
  EXPECT_EQ(tmp.read("v/insights/a.md"), "note");
  EXPECT_EQ(tmp.read("v/.velmora/settings.json"), "{\n  \"theme\": \"light\"\n}") << "missing files are written";
}

TEST(InitVault, AFileInTheWayStopsWithTheSystemMessageAfterTheEarlierFolders) {
  TempDir tmp;
  // This file blocks the tenth of the 18 folders: literature, the ninth, is already made,
  // big-ideas, the eleventh, is not reached, and the default files come later still.
  tmp.write("v/ideas", "not a folder");
  FileScope scope;
  const auto result = init_vault(scope, tmp / "v");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Not a directory (os error 20)");
  EXPECT_TRUE(fs::is_directory(tmp / "v/literature"));
  EXPECT_FALSE(fs::exists(tmp / "v/big-ideas"));
  EXPECT_FALSE(fs::exists(tmp / "v/.velmora/workspace.json"));
}

TEST(InitVault, RefusesPathsItCannotGrantAndCreatesNothing) {
  FileScope scope;
  EXPECT_EQ(init_vault(scope, "").error(), "cannot grant an empty path to the file scope");
  EXPECT_EQ(init_vault(scope, "relative/vault").error(), "cannot grant folder: path is not absolute: relative/vault");
  EXPECT_EQ(init_vault(scope, "/").error(), "cannot grant the file-system root to the file scope");
  // A relative path would resolve against the working directory, so a folder made by mistake would
  // show up there.
  EXPECT_FALSE(fs::exists("relative/vault"));
}

TEST(CheckVault, TrueOnlyWhereTheWorkspaceFileExists) {
  TempDir tmp;
  tmp.write("v/.velmora/workspace.json", "{}");
  // Writing x turns workspace.json into a folder, which check_vault accepts because it asks stat
  // only whether the name exists.
  tmp.write("folder-named/.velmora/workspace.json/x", "");
  tmp.write("plain/a.md", "");
  EXPECT_TRUE(check_vault(tmp / "v"));
  // join adds no second slash when the folder already ends in one.
  EXPECT_TRUE(check_vault(tmp / "v/"));
  EXPECT_TRUE(check_vault(tmp / "folder-named"));
  EXPECT_FALSE(check_vault(tmp / "plain"));
  EXPECT_FALSE(check_vault(tmp / "missing"));
  EXPECT_FALSE(check_vault(""));
  EXPECT_FALSE(check_vault("v"));
}

TEST(OpenVaultScope, GrantsExistingFoldersOnly) {
  TempDir tmp;
  tmp.write("plain/a.md", "");
  FileScope scope;
  EXPECT_FALSE(open_vault_scope(scope, tmp / "gone"));
  EXPECT_FALSE(scope.check(tmp / "gone/a.md").ok());
  EXPECT_FALSE(open_vault_scope(scope, ""));
  EXPECT_FALSE(open_vault_scope(scope, "plain"));
  // The root passes both the path test and stat, so here the refusal comes from grant_folder.
  EXPECT_FALSE(open_vault_scope(scope, "/"));
  // plain has no workspace file: granting does not ask whether the folder is a vault.
  EXPECT_TRUE(open_vault_scope(scope, tmp / "plain"));
  EXPECT_TRUE(scope.check(tmp / "plain/a.md").ok());
}

TEST(VaultSize, CountsEveryFileIncludingStateFiles) {
  TempDir tmp;
  tmp.write("v/.velmora/sync-state.json", "12345");
  tmp.write("v/insights/a.md", "abc");
  tmp.write("v/insights/deep/b.md", "");
  fs::create_symlink(tmp / "v/nowhere", tmp / "v/dangling");
  const VaultSize size = vault_size(tmp / "v");
  // 5 bytes from sync-state.json and 3 from a.md. The empty note and the dangling link add nothing
  // here but bring the file count to 4.
  EXPECT_EQ(size.bytes, 8u);
  EXPECT_EQ(size.files, 4u);
}

TEST(VaultSize, EndsOnAFolderLinkCycleAndCountsEachFolderOnce) {
  TempDir tmp;
  tmp.write("v/a/x.md", "12");
  tmp.write("v/b/y.md", "345");
  fs::create_directory_symlink(tmp / "v", tmp / "v/a/up");       // back to the top
  fs::create_directory_symlink(tmp / "v/a", tmp / "v/b/to-a");   // sideways into a folder walked anyway
  fs::create_directory_symlink(tmp / "v/b/loop", tmp / "v/b/loop-self");  // dangling self-reference
  const VaultSize size = vault_size(tmp / "v");
  EXPECT_EQ(size.files, 3u);  // x.md, y.md and the dangling link
  // 2 from x.md and 3 from y.md; walking v/a a second time through to-a would add 2 more.
  EXPECT_EQ(size.bytes, 5u);
}

TEST(VaultSize, AFolderNestedFarPastThePathLimitIsPassedOverAndTheRestCounted) {
  TempDir tmp;
  tmp.write("v/a.md", "12");
  // The bottom of the first chain lies as deep as the walk goes; the second runs 2,100 levels down, deeper than any
  // path the system takes whole.
  fs::create_directories(tmp / "v/near");
  fs::create_directories(tmp / "v/far");
  vault_sync::testing::make_nested_folders(tmp / "v/near", vault_sync::kMaxVaultPathDepth - 2, "n.md", "345");
  vault_sync::testing::make_nested_folders(tmp / "v/far", 2100, "f.md", "6789");
  const VaultSize size = vault_size(tmp / "v");
  // a.md and n.md, with 2 and 3 bytes; reaching f.md would make it 3 files and 9 bytes.
  EXPECT_EQ(size.files, 2u);
  EXPECT_EQ(size.bytes, 5u);
}

TEST(VaultSize, ZeroForMissingEmptyOrRelativePaths) {
  TempDir tmp;
  // The empty and the relative path end at usable_path, before the file system is asked; the
  // missing one passes that test and ends at stat.
  for (const std::string& path : {tmp / "missing", std::string(), std::string("v")}) {
    const VaultSize size = vault_size(path);
    EXPECT_EQ(size.bytes, 0u) << path;
    EXPECT_EQ(size.files, 0u) << path;
  }
}

}  // namespace
}  // namespace velmora::vault
