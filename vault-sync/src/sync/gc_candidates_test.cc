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
  const std::unordered_set<std::string> legacy{"legacy-entry", "content/" + kHashB, "short", "unfetchable/flagged"};
  struct Case {
    std::string key;
    bool selected;
  };
  const std::vector<Case> cases{
      {"manifests/m0", false},                          // shards are never touched
      {"manifests/anything", false},                    // nor anything else under the shard prefix
      {"manifests/unfetchable/flagged", false},         // but the marker of an entry with missing content...
      {"manifests/unfetchable/gone", true},             // ...goes once its entry is gone
      {"unfetchable/flagged", false},                   // an entry's key names no object; left alone if one is there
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

TEST(WithoutFreshContent, SparesContentYoungerThanTheMinimumOrOfUnknownAge) {
  using std::chrono::seconds;
  struct Case {
    std::string key;
    std::optional<seconds> age;
    seconds minimum_age;
    bool collected;
  };
  const std::vector<Case> cases{
      {"content/old", seconds(7200), kGcMinimumContentAge, true},
      {"content/exactly-an-hour", seconds(3600), kGcMinimumContentAge, true},
      {"content/just-stored", seconds(3599), kGcMinimumContentAge, false},
      {"content/from-the-future", seconds(-5), kGcMinimumContentAge, false},  // a clock ahead of the bucket's
      {"content/undatable", std::nullopt, kGcMinimumContentAge, false},
      {"legacy-entry", seconds(1), kGcMinimumContentAge, true},  // only content objects and markers are spared
      {"legacy-undatable", std::nullopt, kGcMinimumContentAge, true},
      {"manifests/unfetchable/just-stored", seconds(10), kGcMinimumContentAge, false},  // a pass may not have
      {"manifests/unfetchable/undatable", std::nullopt, kGcMinimumContentAge, false},   // written its shards yet
      {"manifests/unfetchable/old", seconds(7200), kGcMinimumContentAge, true},
      {"content/fresh-without-minimum", seconds(0), seconds(0), true},
      {"content/undatable-without-minimum", std::nullopt, seconds(0), false},
  };
  for (const Case& c : cases) {
    const ListedObject object{c.key, "etag", 7, c.age};
    const auto kept = without_fresh_content({object}, c.minimum_age);
    EXPECT_EQ(kept.size(), c.collected ? 1u : 0u) << c.key;
  }
  const std::vector<ListedObject> mixed{
      {"a", "", 1, seconds(1)}, {"content/b", "", 2, seconds(1)}, {"content/c", "", 3, seconds(4000)}};
  EXPECT_EQ(without_fresh_content(mixed, kGcMinimumContentAge),
            (std::vector<ListedObject>{mixed[0], mixed[2]}));
}

// A pass names a stored content without writing it only while collection is far from taking it: with at least
// half the minimum age left. Anything older, or of unknown age, is written again.
TEST(MayReuseStoredContent, OnlyWhileHalfTheMinimumAgeIsLeft) {
  using std::chrono::seconds;
  const struct {
    std::optional<seconds> age;
    seconds minimum_age;
    bool reused;
  } cases[] = {
      {seconds(0), kGcMinimumContentAge, true},
      {seconds(-1), kGcMinimumContentAge, true},  // stored a moment ago, by clocks of whole seconds
      {seconds(1799), kGcMinimumContentAge, true},
      {seconds(1800), kGcMinimumContentAge, false},
      {seconds(86'400), kGcMinimumContentAge, false},  // an object left unnamed for a day
      {std::nullopt, kGcMinimumContentAge, false},
      {seconds(0), seconds(0), false},  // collection takes everything at once
      {seconds(4), seconds(10), true},
      {seconds(5), seconds(10), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(may_reuse_stored_content(c.age, c.minimum_age), c.reused)
        << (c.age ? c.age->count() : -999) << " of " << c.minimum_age.count();
}

}  // namespace
}  // namespace vault_sync
