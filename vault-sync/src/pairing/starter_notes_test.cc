/*
 * Builds temporary vaults with a record of seeded notes, runs the removal and checks both the
 * returned count and what is left on disk. The cases cover edited and missing notes, links and
 * paths leading elsewhere, and records that are absent, malformed or too large.
 */
#include "pairing/starter_notes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_vault.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRecord = ".velmora/starter-notes.json";

// Two of the four recorded files still match and are counted. The edited insight stays, and the
// idea that no longer exists is not counted as removed.
TEST(StarterNotes, RemovesTheNotesStillAsSeededAndKeepsTheOthers) {
  testing::TempVault vault;
  vault.write("feed/seed-001.md", "---\nid: seed-001\n---\nseeded");
  vault.write("insights/seed-insight-001.md", "---\nid: seed-insight-001\n---\nedited by the user");
  vault.write(".velmora/content/north-star.md", "---\naudience: x\n---\n");
  vault.write("insights/mine.md", "a note of the user's");
  vault.write(kRecord, R"({
  "files": {
    "feed/seed-001.md": "---\nid: seed-001\n---\nseeded",
    "insights/seed-insight-001.md": "---\nid: seed-insight-001\n---\nas seeded",
    ".velmora/content/north-star.md": "---\naudience: x\n---\n",
    "ideas/seed-idea-001.md": "deleted by the user since"
  }
})");
  EXPECT_EQ(remove_unchanged_starter_notes(vault.root()), 2u);
  EXPECT_FALSE(fs::exists(vault.path("feed/seed-001.md")));
  EXPECT_FALSE(fs::exists(vault.path(".velmora/content/north-star.md")));
  EXPECT_TRUE(fs::exists(vault.path("insights/seed-insight-001.md")));
  EXPECT_TRUE(fs::exists(vault.path("insights/mine.md")));
  EXPECT_FALSE(fs::exists(vault.path(kRecord))) << "the record has served";
}

// Every target that exists in the two vaults holds the recorded text, so content cannot be what
// saves it. The paths fail for other reasons: a linked parent directory, a link as the file
// itself, a step out of the vault, a detour through "..", and an absolute path.
TEST(StarterNotes, NeverLeavesTheVaultNorGoesThroughALink) {
  testing::TempVault vault;
  testing::TempVault outside;
  outside.write("feed/seed-001.md", "seeded");
  outside.write("victim.md", "seeded");
  fs::create_directory_symlink(outside.path("feed"), vault.path("feed"));
  vault.write("insights/x.md", "seeded");
  fs::create_symlink(outside.path("victim.md"), vault.path("insights/link.md"));
  vault.write(kRecord, R"({"files": {"feed/seed-001.md": "seeded", "insights/link.md": "seeded",
    "../victim.md": "seeded", "insights/../insights/x.md": "seeded", "/etc/hostname": "seeded"}})");
  EXPECT_EQ(remove_unchanged_starter_notes(vault.root()), 0u);
  EXPECT_TRUE(fs::exists(outside.path("feed/seed-001.md")));
  EXPECT_TRUE(fs::exists(outside.path("victim.md")));
  EXPECT_TRUE(fs::is_symlink(vault.path("insights/link.md")));
  EXPECT_TRUE(fs::exists(vault.path("insights/x.md")));
}

TEST(StarterNotes, ARecordThatIsMissingOrNotOfItsFormRemovesNothing) {
  testing::TempVault vault;
  vault.write("feed/seed-001.md", "seeded");
  EXPECT_EQ(remove_unchanged_starter_notes(vault.root()), 0u);
  // The record is written anew each round because the call deletes a malformed one. The last two
  // are valid JSON with the wrong type for the files or for a text.
  for (const char* record : {"{", "[]", R"({"files": ["feed/seed-001.md"]})", R"({"files": {"feed/seed-001.md": 1}})"}) {
    vault.write(kRecord, record);
    EXPECT_EQ(remove_unchanged_starter_notes(vault.root()), 0u) << record;
    EXPECT_TRUE(fs::exists(vault.path("feed/seed-001.md"))) << record;
    EXPECT_FALSE(fs::exists(vault.path(kRecord))) << record;
  }
  // Keys the reader does not know are passed over.
  vault.write(kRecord, R"({"written": "2026-03-02", "files": {"feed/seed-001.md": "seeded"}})");
  EXPECT_EQ(remove_unchanged_starter_notes(vault.root()), 1u);
}

TEST(StarterNotes, AnOversizedRecordIsNotRead) {
  testing::TempVault vault;
  vault.write("feed/seed-001.md", "seeded");
  std::string record = R"({"files": {"feed/seed-001.md": "seeded"}, "padding": ")";
  // The padding alone is 4 MiB, so the whole is just over the limit. The record is otherwise well
  // formed and would remove the note if it were parsed.
  record.append(4 * 1024 * 1024, 'x');
  record += "\"}";
  vault.write(kRecord, record);
  EXPECT_EQ(remove_unchanged_starter_notes(vault.root()), 0u);
  EXPECT_TRUE(fs::exists(vault.path("feed/seed-001.md")));
}

}  // namespace
}  // namespace vault_sync
