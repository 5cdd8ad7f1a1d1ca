#pragma once
// The vault folder held open, and the one way the sync side reaches what lies inside it by a vault-relative path:
// folder by folder from the vault root, never letting the system follow a symbolic link. A link met on the way is
// followed only by resolving its target the same way, one component at a time from the link's own folder; a target
// that leaves the vault (an absolute path elsewhere, ".." past the root) is refused and never opened. So swapping a
// folder or a file for a link between a check and an open cannot make the sync side read from outside the vault:
// whatever is opened was reached from the root, inside it, at the moment of the open.
//
// Linux: entries are opened O_PATH (which reads nothing and never blocks, whatever stands there), examined on the
// open descriptor, and a regular file is opened for reading only through that descriptor.
//
// The root never changes once opened; every call is safe from several threads at once. Blocking calls.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "local/unique_fd.h"
#include "records/result.h"

namespace vault_sync {

// What a vault path leads to.
struct VaultEntry {
  UniqueFd fd;          // O_PATH, on what was found (never a link)
  struct stat status;   // of `fd`
  std::string place;    // where it lies after every link: relative to the vault root, "/" joined; "" for the root
  bool through_link = false;  // a symbolic link was followed on the way
};

// Why a vault path leads to nothing that may be read.
struct VaultRefusal {
  enum Kind {
    Missing,    // nothing there: gone, a dangling link, a loop of links, a component that is not a folder
    Outside,    // a symbolic link on the way leads out of the vault
    AppFolder,  // a symbolic link on the way leads into the vault's guarded folder (`VaultRoot::open`)
    System,     // the system refused to look (permission, I/O): `error`
  };
  Kind kind = Missing;
  std::error_code error;  // the system's error (for Missing: ENOENT, ELOOP or ENOTDIR)
};

class VaultRoot {
 public:
  // Opens the folder `vault` (links in its own path are the user's and are followed). `guarded` names a folder at
  // the top of the vault that no symbolic link may lead into (the program's own folder): a path that reaches it
  // through a link is refused (VaultRefusal::AppFolder), however it is spelt; reached directly, it is a folder like
  // any other. Failure: the system's error of the open (ENOENT for a vault that does not exist).
  static Result<VaultRoot, std::error_code> open(const std::filesystem::path& vault, std::string guarded = {});

  // The vault folder as given, for texts.
  const std::filesystem::path& path() const { return path_; }
  // The open vault folder (O_RDONLY | O_DIRECTORY).
  int fd() const { return fd_.get(); }

  // What the vault path `relative` ("/" separated, relative to the root) leads to, resolving links as described
  // above (at most 40 of them). Each component must be a folder except the last. Nothing is read.
  Result<VaultEntry, VaultRefusal> find(std::string_view relative) const;

  // Opens the regular file `entry` names for reading (O_RDONLY | O_NONBLOCK): that same file, never another put
  // in its place. Failure: EISDIR for a folder, EINVAL for anything else that is not a regular file (a pipe, a
  // device: never opened), or the system's error (EACCES).
  static Result<UniqueFd, std::error_code> open_for_reading(const VaultEntry& entry);
  static Result<UniqueFd, std::error_code> open_for_reading(int path_fd, const struct stat& status);

 private:
  VaultRoot(std::filesystem::path path, UniqueFd fd, std::vector<std::vector<std::string>> spellings,
            std::string guarded)
      : path_(std::move(path)), fd_(std::move(fd)), spellings_(std::move(spellings)), guarded_(std::move(guarded)) {}

  std::filesystem::path path_;
  UniqueFd fd_;
  // The absolute spellings of the root (its real path, and the path as given), as components: an absolute link
  // target, or a relative one that leaves the root, comes back inside only by naming one of them.
  std::vector<std::vector<std::string>> spellings_;
  std::string guarded_;
};

}  // namespace vault_sync
