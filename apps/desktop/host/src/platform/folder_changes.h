#pragma once
// Which entries of a few folders changed, learned from the operating system's own change notices instead of by
// walking the folders. Pulled, unlike FileWatcher: the caller adds folders one at a time (each folder's own entries,
// not its subfolders) and, whenever it must be current, takes what the system has queued since it last asked. The
// system queues the notice of a change before the call that made the change returns, so a caller that drains just
// before it answers is as current as a fresh walk of the folder would be.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "records/result.h"

namespace velmora::platform {

using FolderWatchId = std::uint64_t;

// A watch just placed, with the folder it was placed on as the system identifies it: the caller compares that with
// the folder it opens, to be sure the two are one folder.
struct WatchedFolder {
  FolderWatchId id = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// What was queued since the last drain.
struct FolderChangeBatch {
  // Per watch, the names (the bytes the system spells them with) of entries created, removed, written, renamed in
  // or out, or whose attributes changed. A name may come more than once.
  std::map<FolderWatchId, std::vector<std::string>> names;
  // Watches that no longer tell every change: their folder was removed, renamed or unmounted, or its own
  // attributes changed (which can change what may be read in it). The caller unwatches them and starts afresh.
  std::vector<FolderWatchId> lost;
  // Notices were dropped (the system's queue overflowed, or more were queued than one drain takes): any watched
  // folder may have changed in ways no name here tells.
  bool overflowed = false;
};

class FolderChanges {
 public:
  virtual ~FolderChanges() = default;

  // Starts watching the entries of the folder at `folder` (absolute and canonical: no link on the way). Refused,
  // with the reason as text, when the folder cannot be opened, when its file system may change without the system
  // noticing (network and user-space file systems), or when the system's limits are reached; the caller then walks
  // the folder itself. Watching one folder twice gives two watches, each told every change. Thread-safe.
  virtual vault_sync::Result<WatchedFolder, std::string> watch(const std::string& folder) = 0;
  // Ends the watch; notices still queued for it are dropped. An unknown or lost id is fine. Thread-safe.
  virtual void unwatch(FolderWatchId id) = 0;
  // Takes what the system has queued, without waiting, and at most a bounded number of notices (beyond it the
  // batch says `overflowed`), so a writer that never stops cannot hold the caller. Thread-safe.
  virtual FolderChangeBatch drain() = 0;
};

}  // namespace velmora::platform
