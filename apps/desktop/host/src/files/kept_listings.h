#pragma once
// Folder listings kept between a page's loads, so that a folder listed again can be answered with what changed
// since the listing the page holds instead of the whole listing: at 50,000 notes a whole listing is megabytes,
// while a change is a few entries.
//
// A `FolderListing` is a folder's matching files sorted by name, with a digest that stands for exactly those names,
// times and sizes whatever order the system listed them in, so a page that applies a `ListingDelta` to the listing
// it holds holds the listing the digest names. `KeptListings` holds the last listing answered for each folder,
// bounded in folders and in files; it forgets the least recently used first. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "files/file_service.h"

namespace velmora::files {

struct ListedFile {
  std::string name;
  std::optional<std::int64_t> mtime_ms;
  std::optional<std::uint64_t> size;

  bool operator==(const ListedFile&) const = default;
};

struct FolderListing {
  std::string digest;
  std::vector<ListedFile> files;  // sorted by name
  // Whether no two files share a name (two names the system tells apart can read the same once made valid UTF-8):
  // only such a listing can be answered by its differences.
  bool names_unique = true;
};

// The listing of `entries` (as FileService::list_files answers them): sorted by name, with its digest.
FolderListing listing_of(std::vector<DirEntry> entries);
// The listing of `files` that are already sorted by name, no two alike: what listing_of would make of them.
FolderListing listing_of_sorted(std::vector<ListedFile> files);

// What turns one listing of a folder into a later one: the files that appeared, those whose time or size changed,
// and the names that went (a rename is the old name gone and the new one added).
struct ListingDelta {
  std::vector<ListedFile> added;
  std::vector<ListedFile> changed;
  std::vector<std::string> removed;
};

// The differences from `before` to `now`; both must have unique names.
ListingDelta delta_between(const FolderListing& before, const FolderListing& now);

inline constexpr std::size_t kMaxKeptFolders = 64;
inline constexpr std::size_t kMaxKeptFiles = 1'000'000;

class KeptListings {
 public:
  // The listing last kept for `folder` (the path as the caller names it), or none.
  std::shared_ptr<const FolderListing> find(const std::string& folder) const;
  // Keeps `listing` as the folder's last one, in place of the one before. A listing of more than kMaxKeptFiles
  // files, or with names not unique, is not kept (and the folder's earlier one is forgotten).
  void keep(const std::string& folder, std::shared_ptr<const FolderListing> listing);
  std::size_t folder_count() const;
  std::size_t file_count() const;

 private:
  struct Kept {
    std::shared_ptr<const FolderListing> listing;
    std::uint64_t used = 0;
  };
  void forget_locked(std::map<std::string, Kept>::iterator at);

  mutable std::mutex mutex_;
  mutable std::map<std::string, Kept> kept_;
  mutable std::uint64_t uses_ = 0;
  std::size_t files_ = 0;
};

}  // namespace velmora::files
