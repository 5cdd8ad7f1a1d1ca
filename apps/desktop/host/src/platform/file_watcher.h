#pragma once
// Watching a folder tree for changes: the operating system's own notifications, reported on a thread of the
// watcher's own. Used by the background sync's debounce task, which owns the watch: dropping it ends the watching.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "paths/vault_paths.h"
#include "records/result.h"

namespace velmora::platform {

// One change report: the absolute paths it concerns (a file or folder created, written, removed or renamed; a
// folder that appeared or was renamed brings every file found in it). `unlisted_changes` says that the report
// stands for changes the watcher cannot name: the system dropped reports (its queue overflowed), or a folder left
// the tree with whatever it held.
struct WatchEvent {
  std::vector<std::filesystem::path> paths;
  bool unlisted_changes = false;
};

// A failure after the watch began (a folder that appeared and cannot be watched, say): the watcher's text, which
// names the folder. The watch goes on.
struct WatchError {
  std::string text;
};

using WatchReport = std::variant<WatchEvent, WatchError>;
using WatchCallback = std::function<void(const WatchReport&)>;

// A running watch. Destroying it stops the watching and waits for a callback under way; after that the callback is
// never called again.
class FileWatch {
 public:
  virtual ~FileWatch() = default;
};

// How many levels of folders below the watched root get a watch of their own: as deep as a vault path may go (a
// file deeper is not synced), far deeper than any vault is organised, and a bound on what one walk of the tree may
// cost, however deep a tree someone makes.
inline constexpr std::size_t kMaxWatchDepth = vault_sync::kMaxVaultPathDepth;

class FileWatcher {
 public:
  virtual ~FileWatcher() = default;

  // Watches `root` and every folder below it, also folders created or moved in later (their files are reported
  // when they appear). Symbolic links below `root` are not followed (`root` itself may be one). A folder more than
  // kMaxWatchDepth levels below `root` is not watched, nor anything below it: a walk that meets one reports it as a
  // WatchError naming it, and the rest of the tree is watched. `on_report` runs on the watcher's own thread, one
  // report at a time, and must not wait. Failure: the watcher's text, naming the folder it could not watch; nothing
  // is then watched. Thread-safe.
  virtual vault_sync::Result<std::unique_ptr<FileWatch>, std::string> watch(const std::filesystem::path& root,
                                                                           WatchCallback on_report) = 0;
};

}  // namespace velmora::platform
