#include "sync/gc_candidates.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

const std::string kHashA = "sha256:" + std::string(64, 'a');
const std::string kHashB = "sha256:" + std::string(64, 'b');

ManifestEntry entry_with(const std::string& hash) { return ManifestEntry{"notes/x.md", Zone::Mutable, hash, {}, "d", 1}; }

TEST(ReferencedContentKeys, OneKeyPerDistinctHashWithItsPrefixKept) {
  const std::unordered_map<std::string, ManifestEntry> files{
      {"id-1", entry_with(kHashA)}, {"id-2", entry_with(kHashA)}, {"id-3", entry_with(kHashB)}};
  std::unordered_set<std::string> keys{"content/already-there"};
  referenced_content_keys(files, keys);
  EXPECT_EQ(keys, (std::unordered_set<std::string>{"content/already-there", "content/" + kHashA, "content/" + kHashB}));
}

TEST(SelectGcCandidates, JudgesEachKeyByItsPrefixAndKeepsListingOrder) {
  const std::unordered_set<std::string> content{"content/" + kHashA};
  const std::unordered_set<std::string> legacy{"legacy-entry", "content/" + kHashB, "short"};
  struct Case {
    std::string key;
    bool selected;
  };
  const std::vector<Case> cases{
      {"manifests/m0", false},                          // shards are never touched
      {"manifests/anything", false},                    // nor anything else under the shard prefix
      {"manifests", true},                              // no slash: an ordinary key
      {"content/" + kHashA, false},                     // referenced content
      {"content/" + kHashB, true},                      // a map key under content/ is still judged as content
      {"content/sha256:" + std::string(64, 'A'), true}, // case differs: not referenced
      {"content/", true},
      {"legacy-entry", false},                          // a per-entry object whose entry lives
      {"orphan-entry", true},
      {"short", false},                                 // seven bytes or fewer: the legacy rule
      {"conten", true},
  };
  std::vector<ListedObject> listing;
  std::vector<ListedObject> expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ListedObject object{cases[i].key, "etag", i};
    listing.push_back(object);
    if (cases[i].selected) expected.push_back(object);
  }
  EXPECT_EQ(select_gc_candidates(listing, content, legacy), expected);
}

TEST(SelectGcCandidates, AnEmptyManifestSelectsEverythingButTheShards) {
  const std::vector<ListedObject> listing{{"manifests/m3", "", 1}, {"content/x", "", 2}, {"k", "", 3}};
  const std::vector<ListedObject> expected{{"content/x", "", 2}, {"k", "", 3}};
  EXPECT_EQ(select_gc_candidates(listing, {}, {}), expected);
}

}  // namespace
}  // namespace vault_sync
