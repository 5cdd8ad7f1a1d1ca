/*
 * Tests conflict copy names as a round trip: a label is sanitised, a copy path is built beside the
 * original and numbered while its name is taken, and the original's path is read back from the
 * copy. Taken names sit in a set reached through a predicate, so inserting a copy moves the
 * following call on to the next number. Expected names are built from the current UTC date.
 */
#include "sync/conflict_copy_name.h"

#include <gtest/gtest.h>

#include <set>

#include "records/utc_time.h"
#include "records/utf8.h"

namespace vault_sync {
namespace {

TEST(ConflictCopyName, LabelsAreReducedToSafeNameParts) {
  const struct {
    std::string label, expected;
  } cases[] = {
      {"3f2b8c1e-9d4a-4b7e-8f00-0123456789ab", "3f2b8c1e-9d4a-4b7e-8f00-0123456789ab"},
      {"laptop_2.home", "laptop_2.home"},
      {"../../etc", ".._.._etc"},
      {"a/b\\c d)e", "a_b_c_d_e"},
      {"", ""},
      {std::string(80, 'x'), std::string(64, 'x')},
      {"caf\xc3\xa9", "caf__"},
  };
  // Replacement works by byte, not by character: the two UTF-8 bytes ending "caf\xc3\xa9" give two
  // underscores. Dots survive while slashes do not, so "../../etc" becomes ".._.._etc", a single
  // name part.
  for (const auto& c : cases) EXPECT_EQ(sanitize_conflict_label(c.label), c.expected) << c.label;
}

TEST(ConflictCopyName, CopyStaysBesideTheOriginalAndNeverReusesATakenName) {
  const std::string date = format_utc_date(UtcTime::now());
  auto none = [](const std::string&) { return false; };
  EXPECT_EQ(unique_conflict_copy_path("notes/plan.md", "X", none), "notes/plan (conflict, X, " + date + ").md");
  EXPECT_EQ(unique_conflict_copy_path("notes/README", "X", none), "notes/README (conflict, X, " + date + ")");
  EXPECT_EQ(unique_conflict_copy_path("a.tar.gz", "../x", none), "a.tar (conflict, .._x, " + date + ").gz");

  // With the plain name and ", 2" both taken, the search has to go on to ", 3".
  std::set<std::string> taken = {"img/logo (conflict, X, " + date + ").png",
                                 "img/logo (conflict, X, " + date + ", 2).png"};
  auto is_taken = [&](const std::string& p) { return taken.contains(p); };
  EXPECT_EQ(unique_conflict_copy_path("img/logo.png", "X", is_taken),
            "img/logo (conflict, X, " + date + ", 3).png");
  // Without an extension the number goes before the parenthesis that ends the name, not before a
  // dot.
  taken = {"notes/README (conflict, X, " + date + ")"};
  EXPECT_EQ(unique_conflict_copy_path("notes/README", "X", is_taken), "notes/README (conflict, X, " + date + ", 2)");
}

TEST(ConflictCopyName, TheOriginalIsReadBackFromACopysNameOnly) {
  const auto none = [](const std::string&) { return false; };
  for (const std::string original : {"img/logo.png", "notes/README", "a.tar.gz", "private/diary.bin", "x.md"}) {
    EXPECT_EQ(original_of_conflict_copy(unique_conflict_copy_path(original, "dev-1", none)), original) << original;
    std::set<std::string> taken;
    const auto is_taken = [&](const std::string& p) { return taken.contains(p); };
    taken.insert(unique_conflict_copy_path(original, "dev-1", is_taken));
    // The first copy is in the set by now, so this reads back a ", 2" name.
    EXPECT_EQ(original_of_conflict_copy(unique_conflict_copy_path(original, "dev-1", is_taken)), original) << original;
  }
  // Near misses, among them a one-digit month, a space in the label, an empty label, a number that
  // is missing or not all digits, a bare dot after the parenthesis, and no stem.
  for (const std::string_view other :
       {"notes/a.md", "notes/a (conflict).md", "notes/a (conflict, x, 2025-1-02).md", "notes/a (conflict, x y, 2025-01-02).md",
        "notes/a (conflict, , 2025-01-02).md", "notes/a (conflict, x, 2025-01-02, ).md", "notes/a (conflict, x, 2025-01-02)x",
        "notes/a (conflict, x, 2025-01-02).", " (conflict, x, 2025-01-02).md", "notes/a (conflict, x, 2025-01-02, 2b).md"})
    EXPECT_EQ(original_of_conflict_copy(other), std::nullopt) << other;
}

// A file name near the longest one a folder takes (long in bytes, as a name of 64 CJK characters is) gets a copy
// whose stem is cut, at a character boundary, so that the copy's name fits too, numbered or not; the label, the
// date and the extension stay whole.
TEST(ConflictCopyName, TheCopyOfALongNameIsCutToFitAFileName) {
  std::string cjk;
  for (int i = 0; i < 64; ++i) cjk += "\xe6\x96\x87";  // 192 bytes
  const std::string uuid = "3f2b8c1e-9d4a-4b7e-8f00-0123456789ab";
  std::string deep_folder;  // 3936 bytes
  for (int i = 0; i < 16; ++i) deep_folder += std::string(245, static_cast<char>('a' + i)) + "/";
  const struct {
    std::string path, label;
  } cases[] = {
      {"files/" + cjk + ".bin", uuid},
      {"files/" + std::string(250, 'n') + ".pdf", uuid},
      {"files/" + std::string(180, 'n') + ".pdf", std::string(64, 'x')},
      {std::string(255, 'r'), uuid},
      // A path near the longest a vault path may be: the copy's path must fit as well.
      {deep_folder + std::string(150, 'n') + ".md", uuid},
  };
  // With a 255 byte limit, the CJK copy needs 192 + 61 + 4 = 257 bytes. Cutting 2 leaves 190,
  // inside a character, so the stem drops to 189. In the deep folder the name fits, but the path
  // would be 4150 bytes, 54 over 4096.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 40));
    // For a path without a slash, npos + 1 wraps to 0 and the folder is empty.
    const std::string folder = c.path.substr(0, c.path.rfind('/') + 1);
    // Twelve bytes are four whole CJK characters, few enough to survive the cut in these cases.
    const std::string stem_start = c.path.substr(folder.size(), 12);
    // Left open after the date, so that it matches numbered copies too.
    const std::string label_part = " (conflict, " + c.label + ", " + format_utc_date(UtcTime::now());
    std::set<std::string> taken;
    for (int round = 0; round < 3; ++round) {
      const std::string copy =
          unique_conflict_copy_path(c.path, c.label, [&](const std::string& p) { return taken.contains(p); });
      ASSERT_FALSE(copy.empty()) << "round " << round;
      const std::string name = copy.substr(folder.size());
      EXPECT_TRUE(copy.starts_with(folder + stem_start)) << copy;
      EXPECT_LE(name.size(), 255u) << copy;
      EXPECT_LE(copy.size(), 4096u) << copy;
      EXPECT_NE(name.find(label_part), std::string::npos) << copy;
      EXPECT_TRUE(is_valid_utf8(copy)) << copy;
      // Feeds the predicate: the rounds yield the plain name, then ", 2", then ", 3".
      EXPECT_TRUE(taken.insert(copy).second) << "a taken name again: " << copy;
    }
  }
}

}  // namespace
}  // namespace vault_sync
