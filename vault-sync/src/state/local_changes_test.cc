/*
 * Checks both ways of writing into a temporary vault, above all what is left behind when an entry
 * is refused or a write fails.
 */
#include "state/local_changes.h"

#include <gtest/gtest.h>

#include "local/local_files.h"
#include "support/temp_vault.h"

namespace vault_sync {
namespace {

using testing::TempVault;

TEST(ApplySessionQueue, WritesSafeEntriesToTheirOwnPathAndKeepsUnsafeOnes) {
  TempVault v;
  SessionQueue q;
  q.entries["a-key"] = {"notes/deep/a.md", "A", {}};
  q.entries["b-key"] = {"../outside.md", "B", {}};
  q.entries["c-key"] = {"c.md", "C", {}};
  const auto written = apply_session_queue(q, v.root());
  ASSERT_TRUE(written.ok()) << written.error().display();
  // b-key sorts between the two good entries, so c.md in the result shows that a refused path is
  // skipped rather than ending the call.
  EXPECT_EQ(written.value(), (std::vector<std::string>{"notes/deep/a.md", "c.md"}));
  EXPECT_EQ(read_local_file(v.path("notes/deep/a.md")).value(), "A");
  EXPECT_FALSE(local_path_exists(v.path("../outside.md")).value());
  ASSERT_EQ(q.entries.size(), 1u);
  EXPECT_TRUE(q.entries.contains("b-key"));
}

TEST(ApplySessionQueue, StopsAtTheFirstFailedWrite) {
  TempVault v;
  // A regular file stands where entry 2 needs a folder, so that write fails without relying on
  // permissions.
  v.write("blocker", "x");
  SessionQueue q;
  q.entries["1"] = {"a.md", "A", {}};
  q.entries["2"] = {"blocker/b.md", "B", {}};
  q.entries["3"] = {"c.md", "C", {}};
  const auto written = apply_session_queue(q, v.root());
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().kind(), SyncError::Io);
  EXPECT_EQ(q.entries.size(), 2u);  // "1" is gone, "2" and "3" stay
  EXPECT_FALSE(local_path_exists(v.path("c.md")).value());
}

TEST(ApplyLocalChanges, FirstWriteFailureStopsRemovalFailuresAreIgnored) {
  TempVault v;
  v.write("old.md", "o");
  v.write("blocker", "x");
  StagedChanges failing{{{v.path("a.md"), "A"}, {v.path("blocker/b.md"), "B"}, {v.path("c.md"), "C"}},
                        {v.path("old.md")}};
  EXPECT_FALSE(apply_local_changes(failing).ok());
  EXPECT_EQ(read_local_file(v.path("a.md")).value(), "A");
  EXPECT_FALSE(local_path_exists(v.path("c.md")).value());
  // old.md survives because the failed second write returns before the deletions start.
  EXPECT_TRUE(local_path_exists(v.path("old.md")).value());

  // missing.md comes first, so the removal of old.md shows that a file already gone does not end
  // the loop.
  StagedChanges ok{{{v.path("d/e.md"), "E"}}, {v.path("missing.md"), v.path("old.md")}};
  ASSERT_TRUE(apply_local_changes(ok).ok());
  EXPECT_EQ(read_local_file(v.path("d/e.md")).value(), "E");
  EXPECT_FALSE(local_path_exists(v.path("old.md")).value());
}

}  // namespace
}  // namespace vault_sync
