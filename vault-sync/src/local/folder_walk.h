#pragma once
// A depth-first walk over everything below a folder that follows links to folders and still ends on every tree:
// each folder, told apart by device and inode, is walked once, so a link back to an ancestor (a cycle) or a second
// name for a folder already walked adds nothing. It keeps the open folders on its way in an explicit stack (no
// depth exhausts the thread's stack) and enters no folder whose entries would lie more than kMaxVaultPathDepth
// levels down. For measuring and counting, where no failure may stop the walk: a folder that cannot be listed and
// an entry that cannot be read add nothing. Blocking; no state; any thread.

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

namespace vault_sync {

// One entry of the walk that is not a folder.
struct WalkedEntry {
  std::string_view name;           // the entry's own name, without its folder
  const std::string& path;         // the folder's path joined with the name by "/"
  const struct stat* metadata;     // links followed; nullptr when that cannot be read (a dangling link, say)
};

// Calls `visit` for every entry below `folder` (hidden ones included) that is not a folder, in the system's entry
// order, after descending into each folder where it is met (as deep as above). A `folder` that cannot be listed
// gives no call.
void walk_folder_entries(const std::string& folder, const std::function<void(const WalkedEntry&)>& visit);

}  // namespace vault_sync
