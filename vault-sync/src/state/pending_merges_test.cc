/*
 * Exercises the merge records in memory, as JSON text and as a file in a temporary vault. The file
 * test walks one vault through missing, saved, cleared and damaged states in that order, each step
 * starting from what the one before left.
 */
#include "state/pending_merges.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "local/local_files.h"
#include "state/sync_files.h"
#include "support/temp_vault.h"

namespace vault_sync {
namespace {

using testing::TempVault;

// Hashes are compared as plain strings, so made-up values, even the short sha256:old below, serve
// as well as real ones.
const std::string kLocal = "sha256:" + std::string(64, 'a');
const std::string kMerged = "sha256:" + std::string(64, 'b');

TEST(PendingMerges, OneRecordPerPathAndOnlyTheExactTripleIsOwn) {
  PendingMerges pending;
  pending.record({"notes/a.md", kLocal, "sha256:old"});
  pending.record({"notes/b.md", kLocal, kMerged});
  pending.record({"notes/a.md", kLocal, kMerged});  // merged again: replaces the first record
  // notes/a.md stays ahead of notes/b.md because record overwrites the matching element in place
  // instead of appending.
  EXPECT_EQ(pending.merges, (std::vector<PendingMerge>{{"notes/a.md", kLocal, kMerged}, {"notes/b.md", kLocal, kMerged}}));

  const struct {
    std::string path, local, remote;
    bool own;
  } cases[] = {
      {"notes/a.md", kLocal, kMerged, true},
      {"notes/a.md", kLocal, "sha256:old", false},  // replaced
      {"notes/a.md", kMerged, kMerged, false},      // the local note changed since the merge
      {"notes/a.md", kLocal, kLocal, false},        // the remote note is someone else's
      {"notes/c.md", kLocal, kMerged, false},
  };
  for (const auto& c : cases) EXPECT_EQ(pending.is_own_merge(c.path, c.local, c.remote), c.own) << c.path << " " << c.remote;
}

TEST(PendingMerges, CompactJsonRoundTrip) {
  PendingMerges pending;
  pending.record({"notes/\"quoted\".md", kLocal, kMerged});
  const std::string text = serialize_pending_merges(pending);
  // The quotes inside the path must come out escaped; written raw, they would end the JSON string
  // early.
  EXPECT_EQ(text, "{\"merges\":[{\"path\":\"notes/\\\"quoted\\\".md\",\"local_hash\":\"" + kLocal +
                      "\",\"merged_hash\":\"" + kMerged + "\"}]}");
  EXPECT_EQ(pending_merges_from_json(text).value(), pending);
  EXPECT_EQ(serialize_pending_merges({}), "{\"merges\":[]}");
  // The position is the brace closing the element: {"merges":[ takes 11 columns and {"path":"p"
  // the next 11, so the brace is column 23, where the field is known to be missing.
  EXPECT_EQ(pending_merges_from_json("{\"merges\":[{\"path\":\"p\"}]}").error(),
            "missing field `local_hash` at line 1 column 23");
}

TEST(PendingMergesFile, SavedDurablyLoadedLenientlyAndCleared) {
  TempVault v;
  EXPECT_EQ(load_pending_merges(v.root()), PendingMerges{});  // no file
  EXPECT_TRUE(clear_pending_merges(v.root()));                 // nothing to clear is no error

  PendingMerges pending;
  pending.record({"notes/a.md", kLocal, kMerged});
  ASSERT_TRUE(save_pending_merges(pending, v.root()));
  EXPECT_EQ(load_pending_merges(v.root()), pending);
  ASSERT_TRUE(clear_pending_merges(v.root()));
  EXPECT_FALSE(std::filesystem::exists(v.path(kPendingMergesFile)));

  // A record that cannot be read only costs its protection: no pending merges, and no failed pass.
  for (const char* unusable : {"", "{\"merges\":", "[]", "\xff"}) {
    // The cases are an empty file, text cut off midway, valid JSON of the wrong shape and a byte
    // that is not UTF-8.
    v.write(kPendingMergesFile, unusable);
    EXPECT_EQ(load_pending_merges(v.root()), PendingMerges{}) << unusable;
  }
}

TEST(PendingMergesFile, IsThisDevicesOwnAndNeverSynced) {
  EXPECT_TRUE(is_device_private_path(kPendingMergesFile));
}

}  // namespace
}  // namespace vault_sync
