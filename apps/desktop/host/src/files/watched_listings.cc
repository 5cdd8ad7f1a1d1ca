/*
 * Answers a folder's listing and its stamp from contents kept in memory, which change notices
 * bring up to date. Both questions pass through checked_current() and current(), which take in the
 * notices, compare the opened folder with the kept one, and then walk it or look again at single
 * names. The answer is either a pointer to the kept Folder, good only while the caller holds the
 * lock, or the entries of a walk that is not kept. The lock is let go while a folder is read, so
 * whatever was found before must be looked up again afterwards.
 */
#include "files/watched_listings.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/folder_from_grant.h"
#include "files/folder_stamp.h"
#include "files/os_error.h"
#include "local/unique_fd.h"

namespace velmora::files {
namespace {

// A folder of the scope opened from its grant without following a link, as the file service opens one (so a folder
// swapped for a link after the scope's check is refused, never listed), with what the system says it is; closed
// when it goes out of scope.
class OpenFolder {
 public:
  OpenFolder(const FileScope& scope, const std::string& path) {
    const std::optional<WalkRoot> root = scope.walk_root(path);
    // A path with no root to walk from fails with EACCES, like any other folder that may not be
    // opened.
    auto opened = root ? open_folder_from(*root, path, false) : vault_sync::Result<vault_sync::UniqueFd, int>(EACCES);
    if (!opened.ok()) {
      error_ = opened.error();
      return;
    }
    fd_ = std::move(opened).value();
    if (::fstat(fd_.get(), &info_) != 0) error_ = errno;
  }

  bool ok() const { return error_ == 0; }
  int error() const { return error_; }
  int fd() const { return fd_.get(); }
  // Device and inode together tell one folder from another, whatever its path. A folder that
  // failed to open matches nothing, so current() also forgets what it kept of a path that is gone.
  bool is(std::uint64_t device, std::uint64_t inode) const {
    return ok() && static_cast<std::uint64_t>(info_.st_dev) == device && static_cast<std::uint64_t>(info_.st_ino) == inode;
  }

 private:
  vault_sync::UniqueFd fd_;
  int error_ = 0;
  struct stat info_ {};
};

ListedFile listed_file(const DirEntry& entry) { return {entry.name, entry.mtime_ms, entry.size}; }

// Folders found by looking are among the entries too, but do not count towards kMaxKeptFiles.
std::size_t listed_count(const std::vector<MatchingEntry>& entries) {
  return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const MatchingEntry& e) {
    return e.looked.state == EntryState::Listed;
  }));
}

}  // namespace

WatchedListings::WatchedListings(const FileScope& scope, platform::FolderChanges& changes)
    : scope_(scope), changes_(changes) {}

WatchedListings::~WatchedListings() {
  for (const auto& [key, folder] : folders_) changes_.unwatch(folder.watch);
}

FileResult<std::shared_ptr<const FolderListing>> WatchedListings::listing(std::string_view path,
                                                                          std::string_view suffix) {
  // Taken only inside checked_current(), after the scope check, but owned here so that the Folder
  // pointer stays good until the answer is built.
  std::unique_lock lock(mutex_, std::defer_lock);
  auto current = checked_current(lock, path, suffix);
  if (!current.ok()) return current.error();
  if (auto* walked = std::get_if<Walked>(&*current)) {
    return std::make_shared<const FolderListing>(listing_of(std::move(*walked)));
  }
  Folder& folder = *std::get<Folder*>(*current);
  // Built on the first request after a change. Later changes drop this pointer and never alter the
  // listing behind it, so a caller may go on reading its copy without the lock.
  if (!folder.listing) {
    std::vector<ListedFile> files;
    files.reserve(folder.by_name.size());
    for (const auto& [name, entry] : folder.by_name) files.push_back({name, entry.mtime_ms, entry.size});
    folder.listing = std::make_shared<const FolderListing>(listing_of_sorted(std::move(files)));
  }
  return folder.listing;
}

FileResult<std::string> WatchedListings::stamp(std::string_view path, std::string_view suffix) {
  std::unique_lock lock(mutex_, std::defer_lock);
  auto current = checked_current(lock, path, suffix);
  if (!current.ok()) return current.error();
  if (auto* walked = std::get_if<Walked>(&*current)) {
    std::vector<std::string> lines;
    lines.reserve(walked->size());
    for (const DirEntry& entry : *walked) lines.push_back(stamp_line(listed_file(entry)));
    return stamp_of(std::move(lines));
  }
  Folder& folder = *std::get<Folder*>(*current);
  // The stamp lines are kept beside the files, so a changed file replaces one line, and the stamp
  // is worked out again only when asked for.
  if (!folder.stamp) folder.stamp = stamp_of(folder.stamp_lines);
  return *folder.stamp;
}

std::size_t WatchedListings::folder_count() const {
  std::lock_guard lock(mutex_);
  return folders_.size();
}

// The sum of the files in all kept folders; a path kept under two suffixes counts once for each.
std::size_t WatchedListings::file_count() const {
  std::lock_guard lock(mutex_);
  return files_;
}

FileResult<WatchedListings::Current> WatchedListings::checked_current(std::unique_lock<std::mutex>& lock,
                                                                      std::string_view path, std::string_view suffix) {
  auto resolved = scope_.check(path);
  if (!resolved.ok()) return resolved.error();
  lock.lock();
  // The resolved path becomes the key, not the caller's spelling.
  return current(lock, *resolved, suffix);
}

FileResult<WatchedListings::Current> WatchedListings::current(std::unique_lock<std::mutex>& lock,
                                                              const std::string& path, std::string_view suffix) {
  take_notices_locked();
  const Key key{path, std::string(suffix)};
  const OpenFolder open(scope_, path);
  auto at = folders_.find(key);
  // The path may name another folder now (this one removed or moved and another put in its place, or a folder
  // above it renamed): what was kept of the old one says nothing of it.
  if (at != folders_.end() && !open.is(at->second.device, at->second.inode)) {
    forget_locked(at);
    at = folders_.end();
  }
  // Checked only after the kept folder was forgotten, so a folder that is gone gives up its watch
  // and its place even though this call fails.
  if (!open.ok()) return FileError{os_error_text(open.error())};
  // The root stays "/" and does not become "//", while "/a" becomes "/a/".
  const std::string prefix = path == "/" ? "/" : path + "/";
  // Reads the folder without keeping anything. It lets go of the lock, so no iterator or Folder
  // reference from before may be used after it; each use returns its answer at once.
  const auto plain_walk = [&]() -> FileResult<Current> {
    lock.unlock();
    auto entries = read_matching_entries(scope_, open.fd(), prefix, suffix);
    lock.lock();
    if (!entries.ok()) return entries.error();
    return Current(listed_entries(std::move(entries).value()));
  };

  if (at == folders_.end()) {
    // The watch starts before the folder is read. The other way round, a change between the two
    // would go unnoticed.
    auto watched = changes_.watch(path);
    if (!watched.ok()) return plain_walk();
    // The watch was set by path and the folder opened separately. If the path changed hands in
    // between, the notices would be about another folder than the one read.
    if (!open.is(watched->device, watched->inode)) {
      changes_.unwatch(watched->id);
      return plain_walk();
    }
    // Runs before the new folder goes in, so it cannot be picked as the one to drop.
    make_room_locked(0, nullptr);
    Folder folder;
    folder.watch = watched->id;
    folder.device = watched->device;
    folder.inode = watched->inode;
    folder.walk_afresh = true;
    by_watch_.emplace(folder.watch, key);
    at = folders_.emplace(key, std::move(folder)).first;
  }

  Folder& folder = at->second;
  // A rising count, not a time: the folder with the lowest number was used longest ago and is
  // dropped first.
  folder.used = ++uses_;
  if (folder.walking) {
    // Another caller is walking this folder: its walk answers this call too, once taken in (a page opening a vault
    // asks for the stamp and for the listing of the same folder at once).
    walked_.wait(lock, [&] {
      const auto now = folders_.find(key);
      return now == folders_.end() || !now->second.walking;
    });
    // Starts over with a fresh open and lookup, since `folder` and `at` may have been erased
    // during the wait.
    return current(lock, path, suffix);
  }
  if (folder.walk_afresh) return walk_into(lock, key, open.fd(), prefix);
  std::set<std::string> names = std::move(folder.noticed_raw_names);
  folder.noticed_raw_names.clear();
  // Names that can change without a notice are looked at on every call. The set keeps a name that
  // is also noticed from being looked at twice.
  names.insert(folder.unseen_raw_names.begin(), folder.unseen_raw_names.end());
  for (const std::string& name : names) {
    if (!look_again_locked(folder, open.fd(), prefix, name)) {
      forget_locked(at);
      return plain_walk();
    }
  }
  // make_room_locked() never drops the folder it is told to keep, so one that has grown past the
  // limit by itself must be caught here.
  if (folder.by_name.size() > kMaxKeptFiles) {
    forget_locked(at);
    return plain_walk();
  }
  make_room_locked(0, &folder);
  return Current(&folder);
}

FileResult<WatchedListings::Current> WatchedListings::walk_into(std::unique_lock<std::mutex>& lock, const Key& key,
                                                                int fd, const std::string& prefix) {
  // Tells after the walk whether the folder under `key` is still the one that started it, and not
  // one forgotten and added again meanwhile.
  platform::FolderWatchId watch = 0;
  {
    Folder& folder = folders_.at(key);
    folder.walking = true;
    // Cleared before the walk, so that finding it set afterwards means notices were dropped in
    // between. Names noticed earlier can go, as the walk reads those entries anyway.
    folder.walk_afresh = false;
    folder.noticed_raw_names.clear();
    watch = folder.watch;
  }
  // The folder is watched already: whatever changes while it is walked is noticed and looked at below.
  lock.unlock();
  auto entries = read_matching_entries(scope_, fd, prefix, key.second);
  lock.lock();
  // Callers waiting for this walk look again once this call lets go of the lock.
  walked_.notify_all();
  // Comes before the lookup, because a lost watch makes it forget folders, this one perhaps
  // included.
  take_notices_locked();
  auto at = folders_.find(key);
  if (at == folders_.end() || at->second.watch != watch) {
    // Forgotten meanwhile (its watch lost, or room made for others): the walk still answers.
    if (!entries.ok()) return entries.error();
    return Current(listed_entries(std::move(entries).value()));
  }
  Folder& folder = at->second;
  folder.walking = false;
  if (!entries.ok()) {
    forget_locked(at);
    return entries.error();
  }
  // This and the noticed names are taken out first, as fill_locked() clears both.
  const bool missed = folder.walk_afresh;  // notices dropped while it was walked
  std::set<std::string> noticed = std::move(folder.noticed_raw_names);
  // The old count comes off and the new one goes on: with 5 files kept and 8 read, files_ rises by
  // 3. If filling stops halfway, the part filled is counted, and forget_locked() takes off the
  // same number.
  files_ -= folder.by_name.size();
  const bool kept = listed_count(*entries) <= kMaxKeptFiles && fill_locked(folder, *entries);
  files_ += folder.by_name.size();
  if (!kept) {
    forget_locked(at);
    return Current(listed_entries(std::move(entries).value()));
  }
  folder.walk_afresh = missed;
  // The walk may have read some entries before they changed, and their names are lost. It answers
  // this call, and the flag makes the next call walk again.
  if (missed) return Current(listed_entries(std::move(entries).value()));
  for (const std::string& name : noticed) {
    if (!look_again_locked(folder, fd, prefix, name)) {
      forget_locked(at);
      return Current(listed_entries(std::move(entries).value()));
    }
  }
  make_room_locked(0, &folder);
  return Current(&folder);
}

// Lost watches come first, so names reported for a folder just forgotten find no watch and are
// skipped. After an overflow nobody can tell which names are missing, so every folder is marked
// for a walk, and a marked folder collects no names.
void WatchedListings::take_notices_locked() {
  platform::FolderChangeBatch batch = changes_.drain();
  for (const platform::FolderWatchId id : batch.lost) {
    if (const auto watched = by_watch_.find(id); watched != by_watch_.end()) forget_locked(folders_.find(watched->second));
  }
  if (batch.overflowed) {
    for (auto& [key, folder] : folders_) {
      folder.walk_afresh = true;
      folder.noticed_raw_names.clear();
    }
  }
  for (const auto& [id, names] : batch.names) {
    const auto watched = by_watch_.find(id);
    if (watched == by_watch_.end()) continue;
    const std::string& suffix = watched->second.second;
    Folder& folder = folders_.find(watched->second)->second;
    for (const std::string& name : names) {
      if (folder.walk_afresh) break;
      if (!name.ends_with(suffix)) continue;
      folder.noticed_raw_names.insert(name);
      // Past this many, one walk costs less than looking at each.
      if (folder.noticed_raw_names.size() > kMaxNoticedNames) {
        folder.walk_afresh = true;
        folder.noticed_raw_names.clear();
      }
    }
  }
}

// Replaces all that is kept of the folder with the entries of a walk. On false the folder is left
// partly filled and must be forgotten; files_ is the caller's to correct.
bool WatchedListings::fill_locked(Folder& folder, const std::vector<MatchingEntry>& entries) {
  folder.by_name.clear();
  folder.stamp_lines.clear();
  folder.unseen_raw_names.clear();
  folder.noticed_raw_names.clear();
  folder.walk_afresh = false;
  folder.listing.reset();
  folder.stamp.reset();
  // Points into `entries`, which therefore stays whole and can still answer the call if the folder
  // is not kept.
  std::vector<const MatchingEntry*> listed;
  listed.reserve(entries.size());
  for (const MatchingEntry& e : entries) {
    if (e.looked.changes_unseen) folder.unseen_raw_names.insert(e.raw_name);
    if (e.looked.state == EntryState::Listed) listed.push_back(&e);
  }
  // In name order, each goes in at the end: no search through what is there already.
  std::sort(listed.begin(), listed.end(), [](const MatchingEntry* a, const MatchingEntry* b) {
    return a->looked.entry.name < b->looked.entry.name;
  });
  for (const MatchingEntry* e : listed) {
    const DirEntry& entry = e->looked.entry;
    // Two raw names that differ only in an ill-formed byte both read as the same text with U+FFFD.
    // Sorting puts them side by side, so comparing with the last one is enough. The map has one
    // place per name and cannot hold both.
    if (!folder.by_name.empty() && std::prev(folder.by_name.end())->first == entry.name) return false;
    // An empty raw name means that it equals the shown one, which saves a second copy for nearly
    // every file.
    folder.by_name.emplace_hint(folder.by_name.end(), entry.name,
                                Entry{e->raw_name == entry.name ? std::string() : e->raw_name, entry.mtime_ms, entry.size});
    folder.stamp_lines.emplace_hint(folder.stamp_lines.end(), stamp_line(listed_file(entry)));
  }
  return true;
}

// Brings one entry up to date with the disk. False means two files now share one shown name, so
// the folder can no longer be kept and the caller must forget it.
bool WatchedListings::look_again_locked(Folder& folder, int fd, const std::string& prefix,
                                        const std::string& raw_name) {
  LookedAtEntry seen = look_at_entry(scope_, fd, folder.device, prefix, raw_name);
  if (seen.changes_unseen) {
    folder.unseen_raw_names.insert(raw_name);
  } else {
    folder.unseen_raw_names.erase(raw_name);
  }
  // The name is filled in even when the entry is gone, so a removed file is still found here.
  const auto at = folder.by_name.find(seen.entry.name);
  const bool listed = seen.state == EntryState::Listed;
  // Another name that reads the same once made valid UTF-8 holds this entry's place.
  if (at != folder.by_name.end() && (at->second.raw_name.empty() ? at->first : at->second.raw_name) != raw_name) {
    // If this entry is not listed, the holder of the place is unaffected and all is well; if it
    // is, both would need the same place.
    return !listed;
  }
  if (!listed) {
    if (at == folder.by_name.end()) return true;
    folder.stamp_lines.erase(stamp_line({at->first, at->second.mtime_ms, at->second.size}));
    folder.by_name.erase(at);
    --files_;
  } else {
    const ListedFile now = listed_file(seen.entry);
    if (at != folder.by_name.end()) {
      // Nothing changed, so the built listing and stamp stay. This is the usual end for names
      // looked at on every call.
      if (at->second.mtime_ms == now.mtime_ms && at->second.size == now.size) return true;
      // The old line is made again from the stored time and size, so it must be erased before they
      // are overwritten.
      folder.stamp_lines.erase(stamp_line({at->first, at->second.mtime_ms, at->second.size}));
      at->second.mtime_ms = now.mtime_ms;
      at->second.size = now.size;
    } else {
      folder.by_name.emplace(now.name, Entry{raw_name == now.name ? std::string() : raw_name, now.mtime_ms, now.size});
      ++files_;
    }
    folder.stamp_lines.insert(stamp_line(now));
  }
  folder.listing.reset();
  folder.stamp.reset();
  return true;
}

// Ends the watch and drops all that is kept of the folder. Iterators and references to it are dead
// afterwards, while those to other folders stay good.
void WatchedListings::forget_locked(std::map<Key, Folder>::iterator at) {
  changes_.unwatch(at->second.watch);
  by_watch_.erase(at->second.watch);
  files_ -= at->second.by_name.size();
  folders_.erase(at);
}

// Drops the least recently used folders until both limits hold. Without `keep`, one place is left
// for a folder about to be added: at the full number of folders, one goes. A folder being walked
// may be dropped too; walk_into() notices and answers from its own walk.
void WatchedListings::make_room_locked(std::size_t files, const Folder* keep) {
  const std::size_t kept_after = keep ? 0 : 1;
  while (folders_.size() + kept_after > kMaxWatchedFolders || files_ + files > kMaxKeptFiles) {
    auto oldest = folders_.end();
    for (auto it = folders_.begin(); it != folders_.end(); ++it) {
      if (&it->second == keep) continue;
      if (oldest == folders_.end() || it->second.used < oldest->second.used) oldest = it;
    }
    // Only `keep` is left, so nothing more can be dropped, and without this return the loop would
    // not end.
    if (oldest == folders_.end()) return;
    forget_locked(oldest);
  }
}

}  // namespace velmora::files
