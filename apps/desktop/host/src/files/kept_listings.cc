#include "files/kept_listings.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "files/line_digest.h"

namespace velmora::files {
namespace {

// A number's decimal text, or "-" for none, written into `buffer`.
template <class Number>
std::string_view optional_text(const std::optional<Number>& value, std::array<char, 24>& buffer) {
  if (!value) return "-";
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), *value).ptr;
  return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

// BLAKE2b-128, in hexadecimal, of every file's name, time and size (each field ended by a newline, each file by a
// NUL byte), in name order.
std::string digest_of(const std::vector<ListedFile>& files) {
  LineDigest digest;
  std::array<char, 24> buffer;
  for (const ListedFile& file : files) {
    digest.add_part(file.name);
    digest.add_part("\n");
    digest.add_part(optional_text(file.mtime_ms, buffer));
    digest.add_part("\n");
    digest.add_part(optional_text(file.size, buffer));
    digest.end_line();
  }
  return digest.hex();
}

bool same_time_and_size(const ListedFile& a, const ListedFile& b) { return a.mtime_ms == b.mtime_ms && a.size == b.size; }

}  // namespace

FolderListing listing_of(std::vector<DirEntry> entries) {
  FolderListing listing;
  listing.files.reserve(entries.size());
  for (DirEntry& e : entries) listing.files.push_back({std::move(e.name), e.mtime_ms, e.size});
  std::sort(listing.files.begin(), listing.files.end(), [](const ListedFile& a, const ListedFile& b) {
    if (a.name != b.name) return a.name < b.name;
    // Only names alike once made valid UTF-8 meet here; ordering them by time and size keeps the digest one.
    if (a.mtime_ms != b.mtime_ms) return a.mtime_ms < b.mtime_ms;
    return a.size < b.size;
  });
  listing.names_unique = std::adjacent_find(listing.files.begin(), listing.files.end(), [](const ListedFile& a, const ListedFile& b) {
                           return a.name == b.name;
                         }) == listing.files.end();
  listing.digest = digest_of(listing.files);
  return listing;
}

FolderListing listing_of_sorted(std::vector<ListedFile> files) {
  FolderListing listing;
  listing.files = std::move(files);
  listing.digest = digest_of(listing.files);
  return listing;
}

ListingDelta delta_between(const FolderListing& before, const FolderListing& now) {
  ListingDelta delta;
  auto old = before.files.begin();
  auto fresh = now.files.begin();
  // Both are sorted by name: one walk over the two side by side.
  while (old != before.files.end() || fresh != now.files.end()) {
    if (fresh == now.files.end() || (old != before.files.end() && old->name < fresh->name)) {
      delta.removed.push_back(old->name);
      ++old;
    } else if (old == before.files.end() || fresh->name < old->name) {
      delta.added.push_back(*fresh);
      ++fresh;
    } else {
      if (!same_time_and_size(*old, *fresh)) delta.changed.push_back(*fresh);
      ++old;
      ++fresh;
    }
  }
  return delta;
}

std::shared_ptr<const FolderListing> KeptListings::find(const std::string& folder) const {
  std::lock_guard lock(mutex_);
  const auto at = kept_.find(folder);
  if (at == kept_.end()) return nullptr;
  at->second.used = ++uses_;
  return at->second.listing;
}

void KeptListings::keep(const std::string& folder, std::shared_ptr<const FolderListing> listing) {
  std::lock_guard lock(mutex_);
  if (const auto at = kept_.find(folder); at != kept_.end()) forget_locked(at);
  if (!listing || !listing->names_unique || listing->files.size() > kMaxKeptFiles) return;
  // Room for it: the least recently used go first.
  while (!kept_.empty() && (kept_.size() >= kMaxKeptFolders || files_ + listing->files.size() > kMaxKeptFiles)) {
    forget_locked(std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) { return a.second.used < b.second.used; }));
  }
  files_ += listing->files.size();
  kept_.emplace(folder, Kept{std::move(listing), ++uses_});
}

void KeptListings::forget_locked(std::map<std::string, Kept>::iterator at) {
  files_ -= at->second.listing->files.size();
  kept_.erase(at);
}

std::size_t KeptListings::folder_count() const {
  std::lock_guard lock(mutex_);
  return kept_.size();
}

std::size_t KeptListings::file_count() const {
  std::lock_guard lock(mutex_);
  return files_;
}

}  // namespace velmora::files
