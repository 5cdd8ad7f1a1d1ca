/*
 * Pins conflict copy names to exact texts at a fixed clock reading, then checks the overload that
 * reads the clock itself.
 */
#include "paths/conflict_copy_path.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

TEST(ConflictCopyPath, NamesTheCopyBesideTheOriginal) {
  // The reading is 03:04:05 UTC on that day, and the seconds never reach the name.
  const UtcTime now{1735787045, 0};  // 2025-01-02
  const std::pair<std::string, std::string> cases[] = {
      {"notes/plan.md", "notes/plan (conflict, X, 2025-01-02).md"},
      {"images/logo.png", "images/logo (conflict, X, 2025-01-02).png"},
      {"notes/README", "notes/README (conflict, X, 2025-01-02)"},
      {"notes/.md", "notes/.md (conflict, X, 2025-01-02)"},
      {"a.tar.gz", "a.tar (conflict, X, 2025-01-02).gz"},
      {"NOTES.MD", "NOTES (conflict, X, 2025-01-02).MD"},
      {"a.", "a (conflict, X, 2025-01-02)."},
      {"", "conflict (conflict, X, 2025-01-02)"},
      {"notes/..", "notes/conflict (conflict, X, 2025-01-02)"},
      {"notes/sub/", "notes/sub (conflict, X, 2025-01-02)"},
      {"x\xff.md", "conflict (conflict, X, 2025-01-02).md"},
  };
  for (const auto& [path, copy] : cases) EXPECT_EQ(conflict_copy_path(path, "X", now), copy) << path;
  // Slashes and quotes in a label must come out untouched, even though "/" also separates folders.
  EXPECT_EQ(conflict_copy_path("a.md", "dev/1 \"q\"", now), "a (conflict, dev/1 \"q\", 2025-01-02).md");
  // The date is read before the live call and again in the second comparison, so a run that
  // crosses midnight UTC still passes.
  const std::string today = format_utc_date(UtcTime::now());
  const std::string live = conflict_copy_path("a.md", "L");
  EXPECT_TRUE(live == "a (conflict, L, " + today + ").md" ||
              live == "a (conflict, L, " + format_utc_date(UtcTime::now()) + ").md")
      << live;
}

}  // namespace
}  // namespace vault_sync
