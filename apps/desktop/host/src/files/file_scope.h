#pragma once
// The run-time scope of the interface's file service: the folders and single files the host has granted. It
// starts empty, only ever widens, and is shared by every window for the life of the process.
//
// Grants and checks work on canonical absolute paths (every symbolic link resolved), so a path is admitted only
// where it really lies: a link inside a granted folder that leads outside is refused, and containment is decided
// component by component ("/home/u/Vault2" is not inside "/home/u/Vault"). Thread-safe.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/result.h"

namespace velmora::files {

// A refused or failed file operation: the text the interface is answered with.
struct FileError {
  std::string message;
};

using ScopeResult = vault_sync::Result<std::string, FileError>;

// What a folder is on its device: the same folder for as long as both numbers match, whatever its path names now.
struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FolderIdentity&) const = default;
};

// Where a walk into the scope begins: the folder's canonical path and, when a folder stood there at the grant, what
// that folder was. A folder swapped in at that path since (another folder moved there, or the granted one moved
// away and something put in its place) has another identity, and is not the grant.
struct WalkRoot {
  std::string path;
  std::optional<FolderIdentity> identity;
};
using GrantResult = vault_sync::Result<void, FileError>;

// How the last component of a checked path is treated.
enum class LastComponent {
  Follow,    // resolved like the others: the operation acts on whatever a final link points at
  NoFollow,  // kept as named: the operation acts on a final link itself (removing a link, not its target)
};

class FileScope {
 public:
  // Admits the folder at `path` and everything below it. The folder need not exist yet (its existing part is
  // resolved and the rest kept as written). Fails, granting nothing, for an empty or relative path, one holding a
  // NUL byte or a ".." component, and one that resolves to the file-system root. The folder standing at that path
  // now is the one granted (see WalkRoot); granting the same path again takes the one standing there then.
  GrantResult grant_folder(std::string_view path);
  // Admits the one file at `path` (the same refusals), in the folder that holds it now. The grant does not reach
  // anything beside or below it.
  GrantResult grant_file(std::string_view path);

  // The canonical path to operate on when `path` lies in the scope; otherwise the refusal text. Refused: empty,
  // relative or too long paths (kPathTooLong), NUL bytes, ".." components, and anything that does not resolve into
  // a granted folder or onto a granted file. A missing final part is fine (it is kept as written below its resolved parent).
  ScopeResult check(std::string_view path, LastComponent last = LastComponent::Follow) const;

  // Where a walk to the canonical path `resolved` (as check() answers it) begins: the granted folder that holds it
  // (the outermost, when grants nest), or the folder of the granted file it is. None when no grant admits it.
  std::optional<WalkRoot> walk_root(std::string_view resolved) const;

 private:
  struct Grant {
    std::string path;  // canonical, absolute, never "/"
    bool folder;
    WalkRoot root;  // the folder itself, or the folder that holds the file
  };
  GrantResult grant(std::string_view path, bool folder);

  mutable std::mutex mutex_;
  std::vector<Grant> grants_;
};

// The refusal of a path of PATH_MAX (4,096) bytes or more, which the system cannot resolve.
inline constexpr const char* kPathTooLong = "path is too long: 4,096 bytes or more";

// The path with every existing part resolved (links followed) and a missing tail appended as written, or the
// refusal text for an empty, relative or too long path, a NUL byte or a ".." component. With NoFollow the last
// component is appended unresolved. Exposed for tests.
ScopeResult resolve_path(std::string_view path, LastComponent last = LastComponent::Follow);

// Whether `inner` equals `outer` or lies below it, comparing whole components. Both must be canonical.
bool path_is_within(std::string_view inner, std::string_view outer);

}  // namespace velmora::files
