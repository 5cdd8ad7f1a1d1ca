/*
 * Pins the path-to-shard mapping to literal values, so that a change in how paths are mapped fails
 * here, and checks that a manifest is divided by that same mapping.
 */
#include "manifest/shard_index.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

TEST(ManifestShardIndex, MatchesTheSampleTable) {
  // The slash and the backslash spelling of notes/a.md both give 5, so the separator must not
  // affect the shard. The empty path is valid input as well.
  const std::pair<std::string, unsigned> samples[] = {
      {"notes/a.md", 5},
      {"notes\\a.md", 5},
      {"a.md", 4},
      {"feed/x.md", 6},
      {"notes/x", 1},
      {"projects/alpha/plan-2025.md", 4},
      {"sparks/abcdef.md", 4},
      {"daily-logs/2025-01-02.md", 7},
      {"", 7},
      {"abc", 5},
  };
  for (const auto& [path, shard] : samples) {
    EXPECT_EQ(manifest_shard_index(path), shard) << path;
    EXPECT_EQ(shard_for_path(path), shard) << path;
  }
}

TEST(ManifestShardIndex, KeysAndEntriesPerShard) {
  EXPECT_EQ(manifest_shard_key(0), "manifests/m0");
  EXPECT_EQ(manifest_shard_key(7), "manifests/m7");
  Manifest m;
  m.files["k1"] = {"notes/a.md", Zone::Mutable, "h", {}, "d", 1};   // shard 5
  m.files["notes/x"] = {"a.md", Zone::Mutable, "h", {}, "d", 1};    // shard 4: the key plays no part
  m.files["k3"] = {"notes\\a.md", Zone::Mutable, "h", {}, "d", 1};  // shard 5
  const Manifest five = manifest_shard_entries(m, 5);
  EXPECT_EQ(five.files.size(), 2u);
  EXPECT_TRUE(five.files.contains("k1") && five.files.contains("k3"));
  EXPECT_EQ(manifest_shard_entries(m, 4).files.count("notes/x"), 1u);
  // A shard that no file falls in still yields a manifest, one with an empty file map.
  EXPECT_TRUE(manifest_shard_entries(m, 0).files.empty());
}

}  // namespace
}  // namespace vault_sync
