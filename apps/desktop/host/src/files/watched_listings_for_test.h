#pragma once
// Compares what WatchedListings answers for a folder with what a fresh walk (FileService::list_files) answers at the
// same moment: the listing (files and digest) and the folder's stamp. Header-only, for tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_service.h"
#include "files/folder_stamp.h"
#include "files/kept_listings.h"
#include "files/watched_listings.h"

namespace velmora::files {

inline std::string walked_stamp(const std::vector<DirEntry>& entries) {
  std::vector<std::string> lines;
  for (const DirEntry& e : entries) lines.push_back(stamp_line({e.name, e.mtime_ms, e.size}));
  return stamp_of(std::move(lines));
}

// Expects the watched answer to be the walked one; `what` names the step in failure messages.
inline void expect_as_walked(WatchedListings& watched, const FileService& service, const std::string& folder,
                             const std::string& suffix, const std::string& what) {
  const auto listing = watched.listing(folder, suffix);
  const auto stamp = watched.stamp(folder, suffix);
  const auto walked = service.list_files(folder, suffix);
  ASSERT_EQ(listing.ok(), walked.ok()) << what;
  ASSERT_EQ(stamp.ok(), walked.ok()) << what;
  if (!walked.ok()) {
    EXPECT_EQ(listing.error().message, walked.error().message) << what;
    EXPECT_EQ(stamp.error().message, walked.error().message) << what;
    return;
  }
  const FolderListing fresh = listing_of(*walked);
  EXPECT_EQ((*listing)->files, fresh.files) << what;
  EXPECT_EQ((*listing)->digest, fresh.digest) << what;
  EXPECT_EQ(*stamp, walked_stamp(*walked)) << what;
}

}  // namespace velmora::files
