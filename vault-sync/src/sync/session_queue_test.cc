/*
 * Runs `apply_session_queue` on temporary vaults and compares the returned paths or error with the
 * entries left in the queue and the files on disk. The cases cover refused entries, which are
 * skipped, and a failing write, which ends the call.
 */
#include "sync/session_queue.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "local/local_files.h"
#include "support/temp_vault.h"

namespace vault_sync {
namespace {

using testing::TempVault;

TEST(ApplySessionQueue, WritesSafeEntriesToTheirOwnPathAndKeepsUnsafeOnes) {
  TempVault v;
  SessionQueue q;
  q.entries["a-key"] = {"notes/deep/a.md", "A", {}};
  // Its key sorts between the two good entries, so `c.md` being written shows that a refused entry
  // does not end the loop.
  q.entries["b-key"] = {"../outside.md", "B", {}};
  q.entries["c-key"] = {"c.md", "C", {}};
  const auto written = apply_session_queue(q, v.root());
  ASSERT_TRUE(written.ok()) << written.error().display();
  EXPECT_EQ(written.value(), (std::vector<std::string>{"notes/deep/a.md", "c.md"}));
  EXPECT_EQ(read_local_file(v.path("notes/deep/a.md")).value(), "A");
  EXPECT_FALSE(local_path_exists(v.path("../outside.md")).value());
  ASSERT_EQ(q.entries.size(), 1u);
  EXPECT_TRUE(q.entries.contains("b-key"));
}

TEST(ApplySessionQueue, NeverWritesThroughALinkOrInAnotherSpelling) {
  TempVault dir;
  const std::filesystem::path vault = dir.path("vault"), outside = dir.path("outside");
  std::filesystem::create_directories(vault / "inner");
  std::filesystem::create_directories(outside);
  dir.write("outside/victim.md", "keep me");
  std::filesystem::create_directory_symlink(outside, vault / "escape");
  // This link stays inside the vault, so entry 3 shows that a link is refused for being one, not
  // for where it leads.
  std::filesystem::create_directory_symlink(vault / "inner", vault / "alias");
  std::filesystem::create_symlink(outside / "victim.md", vault / "file-link.md");
  SessionQueue q;
  q.entries["1"] = {"escape/new.md", "x", {}};
  q.entries["2"] = {"escape/victim.md", "x", {}};
  q.entries["3"] = {"alias/a.md", "x", {}};
  q.entries["4"] = {"file-link.md", "x", {}};
  q.entries["5"] = {"./notes/a.md", "x", {}};
  q.entries["6"] = {"notes//a.md", "x", {}};
  q.entries["7"] = {"ok.md", "fine", {}};
  ::testing::internal::CaptureStderr();
  const auto written = apply_session_queue(q, vault);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(written.ok()) << written.error().display();
  EXPECT_EQ(written.value(), std::vector<std::string>{"ok.md"});
  EXPECT_EQ(q.entries.size(), 6u);  // all but "7" stay queued
  EXPECT_EQ(read_local_file(outside / "victim.md").value(), "keep me");
  EXPECT_FALSE(local_path_exists(outside / "new.md").value());
  EXPECT_FALSE(local_path_exists(vault / "inner/a.md").value());
  // The link itself must survive: a rename onto its path would have replaced it with a regular
  // file.
  EXPECT_TRUE(std::filesystem::is_symlink(vault / "file-link.md"));
  EXPECT_FALSE(local_path_exists(vault / "notes").value());
  // Entries 1 to 4 reach the link check and print one line each; 5 and 6 fail the spelling check
  // before it, which prints nothing.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;
  EXPECT_NE(err.find("[sync] not writing a queued file through a symbolic link: file-link.md\n"), std::string::npos)
      << err;
}

TEST(ApplySessionQueue, StopsAtTheFirstFailedWrite) {
  TempVault v;
  // A plain file where entry 2 needs a folder makes that write fail with an I/O error.
  v.write("blocker", "x");
  SessionQueue q;
  q.entries["1"] = {"a.md", "A", {}};
  q.entries["2"] = {"blocker/b.md", "B", {}};
  q.entries["3"] = {"c.md", "C", {}};
  const auto written = apply_session_queue(q, v.root());
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().kind(), SyncError::Io);
  EXPECT_EQ(q.entries.size(), 2u);  // "1" is gone, "2" and "3" stay
  // Entry 3 could have been written by itself; its absence shows that nothing after the failed key
  // is tried.
  EXPECT_FALSE(local_path_exists(v.path("c.md")).value());
}

}  // namespace
}  // namespace vault_sync
