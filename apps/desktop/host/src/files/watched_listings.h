#pragma once
// Folder listings kept current from the system's change notices, so that a folder of many notes that is asked for
// again and again (a page's change poll every few seconds, the reload that follows a change) costs what changed in
// it rather than one stat() per file.
//
// Every answer is exactly what FileService::list_files would answer at the moment of the call (as a FolderListing
// made by listing_of): the path is checked against the scope first, every time, and the folder is kept under the
// canonical path the scope answers; the notices queued so far are taken in, and only the entries they name are
// looked at again, together with the entries whose changes give no notice in their folder (links, files with other
// hard links or on another device), which are looked at at every call. A folder is watched before its first walk,
// so nothing that changes between the two is missed. Where notices cannot be trusted the folder is walked as
// list_files walks it: a folder the platform refuses to watch (a network or user-space file system, the system's
// limits reached), notices dropped, a folder removed, renamed or replaced, names that collide once made valid UTF-8.
// Not seen: a file changed through a memory mapping after the file was closed (the system gives no notice of it).
//
// Bounded: at most kMaxWatchedFolders folders (per suffix) and kMaxKeptFiles files in all, the least recently used
// forgotten first. Thread-safe: one lock, held to take in notices and to look at a few entries, but not while a
// folder is walked, so a large folder's first walk holds up no other folder's answer (a second caller for the folder
// being walked waits for that walk and is answered from it).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "files/file_scope.h"
#include "files/file_service.h"
#include "files/kept_listings.h"
#include "files/matching_entries.h"
#include "platform/folder_changes.h"

namespace velmora::files {

inline constexpr std::size_t kMaxWatchedFolders = kMaxKeptFolders;
// Distinct names noticed in one folder between two calls beyond which the folder is walked afresh instead.
inline constexpr std::size_t kMaxNoticedNames = 4096;

class WatchedListings {
 public:
  // `scope` and `changes` must outlive this object.
  WatchedListings(const FileScope& scope, platform::FolderChanges& changes);
  ~WatchedListings();
  WatchedListings(const WatchedListings&) = delete;
  WatchedListings& operator=(const WatchedListings&) = delete;

  // The folder's files whose names end with `suffix`, as listing_of(FileService::list_files(path, suffix)) would
  // make them now; fails exactly as list_files does (the scope's refusal, or the system's text). Unchanged since the
  // last call, the same listing is answered again, not made anew.
  FileResult<std::shared_ptr<const FolderListing>> listing(std::string_view path, std::string_view suffix);
  // The stamp (folder_stamp.h) of those files; fails as listing() does.
  FileResult<std::string> stamp(std::string_view path, std::string_view suffix);

  // How many folders are kept and watched now, and how many files they hold.
  std::size_t folder_count() const;
  std::size_t file_count() const;

 private:
  // A listed file, kept under its name as valid UTF-8.
  struct Entry {
    std::string raw_name;  // the name as the system spells it, when that differs; empty otherwise
    std::optional<std::int64_t> mtime_ms;
    std::optional<std::uint64_t> size;
  };
  struct Folder {
    platform::FolderWatchId watch = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::map<std::string, Entry> by_name;  // by the name as valid UTF-8, so in a listing's order
    std::set<std::string> stamp_lines;
    std::set<std::string> unseen_raw_names;  // looked at again at every call
    std::set<std::string> noticed_raw_names;  // named by notices since the last call
    bool walk_afresh = false;
    bool walking = false;  // a caller walks it without the lock; notices meanwhile gather in noticed_raw_names
    std::shared_ptr<const FolderListing> listing;  // made on demand, dropped at a change
    std::optional<std::string> stamp;
    std::uint64_t used = 0;
  };
  using Key = std::pair<std::string, std::string>;  // canonical path, suffix
  using Walked = std::vector<DirEntry>;
  using Current = std::variant<Folder*, Walked>;
  // current() for the folder `path` names once the scope has checked it; takes `lock` (not held at the call) for
  // that, and returns with it held unless the scope refused the path.
  FileResult<Current> checked_current(std::unique_lock<std::mutex>& lock, std::string_view path,
                                      std::string_view suffix);
  // The folder's kept state brought up to date, or, where it cannot be kept, the entries of a plain walk. Called
  // and returning with `lock` held; walks with it released.
  FileResult<Current> current(std::unique_lock<std::mutex>& lock, const std::string& folder, std::string_view suffix);
  // Walks the kept folder `key` (marked walking) without the lock, then fills it from the walk.
  FileResult<Current> walk_into(std::unique_lock<std::mutex>& lock, const Key& key, int fd, const std::string& prefix);
  void take_notices_locked();
  // Fills `folder` from a walk of the open folder `fd`; false when its names collide once made valid UTF-8.
  bool fill_locked(Folder& folder, const std::vector<MatchingEntry>& entries);
  // Looks at one entry again; false when its name collides with another's once made valid UTF-8.
  bool look_again_locked(Folder& folder, int fd, const std::string& prefix, const std::string& raw_name);
  void forget_locked(std::map<Key, Folder>::iterator at);
  void make_room_locked(std::size_t files, const Folder* keep);

  const FileScope& scope_;
  platform::FolderChanges& changes_;
  mutable std::mutex mutex_;
  std::condition_variable walked_;  // a walk of a kept folder ended
  std::map<Key, Folder> folders_;
  std::map<platform::FolderWatchId, Key> by_watch_;
  std::size_t files_ = 0;
  std::uint64_t uses_ = 0;
};

}  // namespace velmora::files
