#include "local/vault_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "paths/vault_paths.h"

namespace vault_sync {
namespace {

std::error_code error_of(int err) { return {err, std::generic_category()}; }

// The names in an open folder, read at once (the folder's descriptor stays open, for opening them); `error` set
// when the listing broke off.
struct Listing {
  std::vector<std::string> names;
  std::error_code error;
};

Listing list_names(int folder) {
  Listing listing;
  // The stream gets a descriptor of its own, closed with it.
  DIR* dir = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (dir == nullptr) {
    listing.error = error_of(errno);
    return listing;
  }
  ::rewinddir(dir);
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) listing.error = error_of(errno);
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") listing.names.emplace_back(name);
  }
  ::closedir(dir);
  // Taken from the back, so they come in the system's order.
  std::reverse(listing.names.begin(), listing.names.end());
  return listing;
}

// The folder `path_fd` (O_PATH) holds, opened for listing: that same folder, needing only the right to read it.
UniqueFd open_listable(int path_fd) {
  const std::string self = "/proc/self/fd/" + std::to_string(path_fd);
  return UniqueFd(::open(self.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// One open folder on the walk's way.
struct Level {
  UniqueFd fd;                     // O_RDONLY | O_DIRECTORY
  std::vector<std::string> names;  // still to visit, last first
  std::string path;                // as the walk names it ("" for the root)
  std::string place;               // where it lies after links (`VaultEntry::place`)
  std::size_t depth = 0;           // components of `path`
  dev_t device = 0;
  ino_t inode = 0;
};

}  // namespace

Result<void, std::error_code> walk_vault(const VaultRoot& root, const std::function<void(const WalkedFile&)>& visit,
                                         const std::function<void(LeftOut)>& left_out) {
  std::vector<Level> stack;
  {
    Level top;
    top.fd = UniqueFd(::fcntl(root.fd(), F_DUPFD_CLOEXEC, 0));
    struct stat status;
    if (!top.fd.valid() || ::fstat(top.fd.get(), &status) != 0) return error_of(errno);
    Listing listing = list_names(top.fd.get());
    if (listing.error) return listing.error;
    top.names = std::move(listing.names);
    top.device = status.st_dev;
    top.inode = status.st_ino;
    stack.push_back(std::move(top));
  }
  const auto is_ancestor = [&](const struct stat& status) {
    return std::any_of(stack.begin(), stack.end(), [&](const Level& level) {
      return level.device == status.st_dev && level.inode == status.st_ino;
    });
  };
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.names.empty()) {
      stack.pop_back();
      continue;
    }
    if (level.depth >= kMaxVaultPathDepth) {
      // Whatever it holds would lie deeper than a vault path may: the folder itself is what cannot be synced.
      left_out({level.path, LeftOut::TooDeep, error_of(ENAMETOOLONG), true});
      stack.pop_back();
      continue;
    }
    const std::string name = std::move(level.names.back());
    level.names.pop_back();
    std::string path = joined(level.path, name);

    UniqueFd entry(::openat(level.fd.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (!entry.valid() || ::fstat(entry.get(), &status) != 0) {
      if (errno != ENOENT) left_out({std::move(path), LeftOut::Unreadable, error_of(errno), false});
      continue;
    }
    std::string place = joined(level.place, name);
    if (S_ISLNK(status.st_mode)) {
      auto found = root.find(place);
      if (!found) {
        const VaultRefusal& refused = found.error();
        switch (refused.kind) {
          case VaultRefusal::Missing:
            break;
          case VaultRefusal::Outside:
            left_out({std::move(path), LeftOut::LeadsOutside, refused.error, false});
            break;
          case VaultRefusal::AppFolder:
            left_out({std::move(path), LeftOut::IntoAppFolder, refused.error, false});
            break;
          case VaultRefusal::System:
            left_out({std::move(path), LeftOut::Unreadable, refused.error, false});
            break;
        }
        continue;
      }
      entry = std::move(found->fd);
      status = found->status;
      place = std::move(found->place);
    }
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) continue;
    if (path.size() > kMaxVaultPathBytes) {
      left_out({std::move(path), LeftOut::TooLong, error_of(ENAMETOOLONG), S_ISDIR(status.st_mode)});
      continue;
    }
    if (S_ISREG(status.st_mode)) {
      visit(WalkedFile{path, entry.get(), status});
      continue;
    }
    if (is_ancestor(status)) continue;  // a cycle through a link
    Level below;
    below.fd = open_listable(entry.get());
    if (!below.fd.valid()) {
      if (errno != ENOENT) left_out({std::move(path), LeftOut::Unreadable, error_of(errno), true});
      continue;
    }
    Listing listing = list_names(below.fd.get());
    if (listing.error) {
      // The folder's other entries are unknown: it is left out whole, though those listed are walked.
      left_out({path, LeftOut::Unreadable, listing.error, true});
    }
    below.names = std::move(listing.names);
    below.path = std::move(path);
    below.place = std::move(place);
    below.depth = level.depth + 1;
    below.device = status.st_dev;
    below.inode = status.st_ino;
    stack.push_back(std::move(below));  // `level` is not used past this point
  }
  return {};
}

}  // namespace vault_sync
