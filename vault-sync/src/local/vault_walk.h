#pragma once
// The walk over every file of a vault, for the local scan. It keeps an explicit stack of the open folders on its
// way (one descriptor and the remaining names per level, on the heap): no depth of folders can exhaust the thread's
// stack, and it goes no deeper than a vault path may be (kMaxVaultPathDepth components, kMaxVaultPathBytes bytes).
// Every entry is opened relative to its open folder without following a link and examined on that descriptor,
// so what the walk hands on is what it examined; a symbolic link is followed only through `VaultRoot::find`,
// inside the vault. A folder reachable under several names (through links) is walked under each of them; a link
// back to a folder still being walked (an ancestor, by device and inode) is not followed, so link cycles end.
// Blocking; no state; any thread.

#include <sys/stat.h>

#include <functional>
#include <string>
#include <system_error>

#include "local/vault_root.h"
#include "records/result.h"

namespace vault_sync {

// A regular file the walk found; valid during the call that hands it on.
struct WalkedFile {
  const std::string& path;     // relative to the vault root, "/" joined, by the names the walk took (a link's own)
  int fd;                      // O_PATH, on the file examined (`VaultRoot::open_for_reading` reads that file)
  const struct stat& status;   // of `fd`: a regular file
};

// What the walk leaves out, and why: nothing below it is visited, and whether it still exists is unknown.
struct LeftOut {
  enum Why {
    Unreadable,     // could not be examined, opened or listed (to its end): `error`
    LeadsOutside,   // a symbolic link whose target lies outside the vault
    IntoAppFolder,  // a symbolic link whose target lies in the vault's guarded folder (`VaultRoot::open`)
    TooDeep,        // a folder whose entries would lie more than kMaxVaultPathDepth components down
    TooLong,        // its path is longer than kMaxVaultPathBytes
  };
  std::string path;  // relative to the vault root, "/" joined
  Why why = Unreadable;
  std::error_code error;  // Unreadable: the system's error; EXDEV, EACCES, ENAMETOOLONG for the others
  bool folder = false;    // a folder (everything below it is left out); for a link, as far as it is known
};

// Hands every regular file below `root` (hidden ones included) to `visit`, in the system's entry order, depth
// first, and everything it leaves out to `left_out`. Entries that name nothing by the time they are looked at
// (gone meanwhile, a dangling link, a loop of links) and entries that are neither file, folder nor link (pipes,
// sockets, devices: never opened) are passed over in silence. Failure: the system's error when the root itself
// cannot be listed (nothing is handed on then).
Result<void, std::error_code> walk_vault(const VaultRoot& root, const std::function<void(const WalkedFile&)>& visit,
                                         const std::function<void(LeftOut)>& left_out);

}  // namespace vault_sync
