/*
 * Checks that a listing's digest follows its files and not their order, that a delta names exactly
 * what differs, and that the store stays within its bounds. The listing and delta tests pass
 * hand-made entries through listing_of, so no folder is read from disk. The store test takes one
 * KeptListings through a sequence in which each step relies on what the earlier ones left, so its
 * steps cannot be reordered freely.
 */
#include "files/kept_listings.h"

#include <gtest/gtest.h>

namespace velmora::files {
namespace {

// listing_of copies the name, time and size alone, so is_file has no bearing on the digests
// compared below.
DirEntry entry(std::string name, std::int64_t mtime, std::uint64_t size) {
  DirEntry e;
  e.name = std::move(name);
  e.is_file = true;
  e.mtime_ms = mtime;
  e.size = size;
  return e;
}

std::vector<std::string> names_of(const std::vector<ListedFile>& files) {
  std::vector<std::string> names;
  for (const ListedFile& file : files) names.push_back(file.name);
  return names;
}

TEST(FolderListingTest, TheDigestStandsForTheFilesWhateverTheirListingOrder) {
  const FolderListing one = listing_of({entry("b.md", 2, 20), entry("a.md", 1, 10)});
  const FolderListing other = listing_of({entry("a.md", 1, 10), entry("b.md", 2, 20)});
  EXPECT_EQ(one.digest, other.digest);
  EXPECT_EQ(names_of(one.files), (std::vector<std::string>{"a.md", "b.md"}));
  EXPECT_TRUE(one.names_unique);
  EXPECT_NE(listing_of({entry("a.md", 1, 11), entry("b.md", 2, 20)}).digest, one.digest) << "another size";
  EXPECT_NE(listing_of({entry("a.md", 3, 10), entry("b.md", 2, 20)}).digest, one.digest) << "another time";
  DirEntry timeless;
  timeless.name = "a.md";
  EXPECT_NE(listing_of({timeless, entry("b.md", 2, 20)}).digest, one.digest) << "no time";
  // Sorting puts the two equal names side by side, where the check of neighbours finds them.
  EXPECT_FALSE(listing_of({entry("a.md", 1, 10), entry("a.md", 2, 10)}).names_unique);
}

TEST(FolderListingTest, ADeltaTellsWhatAppearedChangedAndWent) {
  const FolderListing before = listing_of({entry("a.md", 1, 10), entry("b.md", 2, 20), entry("c.md", 3, 30), entry("old.md", 4, 40)});
  struct Case {
    const char* what;
    std::vector<DirEntry> now;
    std::vector<std::string> added, changed, removed;
  };
  // The expected lists are in name order, as the walk over both listings yields them. In
  // "renamed", new.md sorts before old.md and is added first; old.md is removed once the new
  // listing has run out.
  const std::vector<Case> cases = {
      {"nothing", {entry("a.md", 1, 10), entry("b.md", 2, 20), entry("c.md", 3, 30), entry("old.md", 4, 40)}, {}, {}, {}},
      {"added", {entry("a.md", 1, 10), entry("b.md", 2, 20), entry("bb.md", 9, 1), entry("c.md", 3, 30), entry("old.md", 4, 40), entry("z.md", 9, 1)},
       {"bb.md", "z.md"}, {}, {}},
      {"removed", {entry("b.md", 2, 20), entry("c.md", 3, 30)}, {}, {}, {"a.md", "old.md"}},
      {"changed time or size", {entry("a.md", 5, 10), entry("b.md", 2, 21), entry("c.md", 3, 30), entry("old.md", 4, 40)}, {}, {"a.md", "b.md"}, {}},
      {"renamed", {entry("a.md", 1, 10), entry("b.md", 2, 20), entry("c.md", 3, 30), entry("new.md", 4, 40)}, {"new.md"}, {}, {"old.md"}},
      {"emptied", {}, {}, {}, {"a.md", "b.md", "c.md", "old.md"}},
  };
  for (const Case& c : cases) {
    const FolderListing now = listing_of(c.now);
    const ListingDelta delta = delta_between(before, now);
    EXPECT_EQ(names_of(delta.added), c.added) << c.what;
    EXPECT_EQ(names_of(delta.changed), c.changed) << c.what;
    EXPECT_EQ(delta.removed, c.removed) << c.what;
  }
  const ListingDelta changed = delta_between(before, listing_of({entry("a.md", 5, 11), entry("b.md", 2, 20), entry("c.md", 3, 30), entry("old.md", 4, 40)}));
  ASSERT_EQ(changed.changed.size(), 1u);
  EXPECT_EQ(changed.changed[0], (ListedFile{"a.md", 5, 11})) << "a change carries the new time and size";
  EXPECT_EQ(delta_between(FolderListing{}, before).added.size(), 4u) << "from nothing, every file is added";
}

// The files are nameless and names_unique keeps its default of true, so keep() judges the listing
// by its size alone. Through listing_of the equal names would have it refused.
std::shared_ptr<const FolderListing> listing_of_size(std::size_t files) {
  auto listing = std::make_shared<FolderListing>();
  listing->files.resize(files);
  return listing;
}

TEST(KeptListingsTest, KeepsTheLastListingOfAFolderWithinItsBounds) {
  KeptListings kept;
  EXPECT_EQ(kept.find("/v/a"), nullptr);
  auto first = std::make_shared<const FolderListing>(listing_of({entry("a.md", 1, 1)}));
  auto second = std::make_shared<const FolderListing>(listing_of({entry("a.md", 2, 1)}));
  kept.keep("/v/a", first);
  kept.keep("/v/a", second);
  // Pointers are compared here: the very object kept must come back, not an equal copy.
  EXPECT_EQ(kept.find("/v/a"), second) << "the later listing replaces the earlier";
  // The replaced listing's file is subtracted before the new one is counted, hence 1 and not 2.
  EXPECT_EQ(kept.file_count(), 1u);
  kept.keep("/v/a", nullptr);
  EXPECT_EQ(kept.find("/v/a"), nullptr) << "forgotten";
  kept.keep("/v/dup", std::make_shared<const FolderListing>(listing_of({entry("a.md", 1, 1), entry("a.md", 2, 1)})));
  EXPECT_EQ(kept.find("/v/dup"), nullptr) << "names not unique cannot be answered by differences";
  kept.keep("/v/huge", listing_of_size(kMaxKeptFiles + 1));
  EXPECT_EQ(kept.find("/v/huge"), nullptr);

  // Folders: the least recently used goes first.
  for (std::size_t i = 0; i < kMaxKeptFolders; ++i) kept.keep("/v/" + std::to_string(i), listing_of_size(1));
  EXPECT_NE(kept.find("/v/0"), nullptr);  // now the most recently used
  // Nothing was kept before the loop, so its 64 folders fill the store and this one pushes out a
  // single folder: /v/1, the oldest since the find above renewed /v/0.
  kept.keep("/v/one-more", listing_of_size(1));
  EXPECT_EQ(kept.folder_count(), kMaxKeptFolders);
  EXPECT_NE(kept.find("/v/0"), nullptr);
  EXPECT_EQ(kept.find("/v/1"), nullptr);
  // Files: room is made for a large listing.
  kept.keep("/v/large", listing_of_size(kMaxKeptFiles - 10));
  EXPECT_LE(kept.file_count(), kMaxKeptFiles);
  EXPECT_NE(kept.find("/v/large"), nullptr);
  // The large listing has 999,990 files, which leaves room for 10 of the one-file folders: with
  // it, 11 folders and exactly 1,000,000 files.
  EXPECT_LE(kept.folder_count(), 11u);
}

}  // namespace
}  // namespace velmora::files
