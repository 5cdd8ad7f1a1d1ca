/*
 * Checks the name rule on plain strings, then the count on real folder trees built in a temporary
 * vault. The trees hold what a walk can trip over: hidden folders, dangling links, link cycles,
 * very deep nesting and a folder without permissions.
 */
#include "pairing/note_count.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "paths/vault_paths.h"
#include "support/temp_vault.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

TEST(NoteCount, AnEntryIsANoteByItsExactExtension) {
  const std::pair<const char*, bool> cases[] = {{"Note.md", true},     {".hidden.md", true}, {"a.b.md", true},
                                                {"Note.MD", false},    {"Note.md.bak", false}, {".md", false},
                                                {"md", false},         {"Note.", false},       {"Note.mdx", false}};
  for (const auto& [name, note] : cases) EXPECT_EQ(is_note_name(name), note) << name;
}

TEST(NoteCount, CountsEveryNoteBelowTheFolderHiddenOnesIncluded) {
  testing::TempVault vault;
  // Six of these count: Note.md, .hidden.md, inbox/a.md, .velmora/b.md, .secret/deep/c.md and
  // x.md/inside.md. The folder x.md does not, and the dangling link below makes seven.
  for (const char* file : {"Note.md", ".hidden.md", "Note.MD", "Note.md.bak", ".md", "inbox/a.md", ".velmora/b.md",
                           ".secret/deep/c.md", "x.md/inside.md"}) {
    vault.write(file, "x");
  }
  fs::create_symlink(vault.path("nowhere"), vault.path("dangling.md"));  // not a folder: counts
  std::uint64_t counter = 10;  // the count adds to what the counter holds
  count_notes(vault.root().string(), counter);
  EXPECT_EQ(counter, 10u + 7u);
}

TEST(NoteCount, EndsOnFolderLinkCyclesAndWalksEachFolderOnce) {
  testing::TempVault vault;
  vault.write("a/b/note.md", "x");
  // One link leads back to the root and the other is a second way into a, so a walk that did not
  // remember its folders would loop or count note.md again.
  fs::create_directory_symlink(vault.root(), vault.path("a/b/to-root"));
  fs::create_directory_symlink(vault.path("a"), vault.path("also-a"));
  std::uint64_t counter = 0;
  count_notes(vault.root().string(), counter);
  EXPECT_EQ(counter, 1u);
}

TEST(NoteCount, AFolderNestedFarPastThePathLimitIsPassedOverAndTheRestCounted) {
  testing::TempVault vault;
  vault.write("a.md", "x");
  // The note at the bottom of the first chain lies as deep as a vault path goes; the second chain runs 2,100
  // levels down, deeper than any path the system takes whole.
  fs::create_directories(vault.path("near"));
  fs::create_directories(vault.path("far"));
  // The folder near and the file n.md take one level each, hence the 2 taken off the limit. The
  // expected count of 2 is a.md and n.md, without f.md.
  testing::make_nested_folders(vault.path("near"), kMaxVaultPathDepth - 2, "n.md");
  testing::make_nested_folders(vault.path("far"), 2100, "f.md");
  std::uint64_t counter = 0;
  count_notes(vault.root().string(), counter);
  EXPECT_EQ(counter, 2u);
}

TEST(NoteCount, AFolderThatCannotBeListedAddsNothing) {
  testing::TempVault vault;
  vault.write("open/a.md", "x");
  vault.write("closed/b.md", "x");
  std::uint64_t missing = 0;
  count_notes(vault.path("no-such-folder").string(), missing);
  EXPECT_EQ(missing, 0u);
  if (::geteuid() == 0) return;  // the superuser lists any folder
  ::chmod(vault.path("closed").c_str(), 0);
  std::uint64_t counter = 0;
  // With mode 0 on closed, b.md stays unseen and only open/a.md is counted.
  count_notes(vault.root().string(), counter);
  ::chmod(vault.path("closed").c_str(), 0700);
  EXPECT_EQ(counter, 1u);
}

}  // namespace
}  // namespace vault_sync
