/*
 * Keeps one open directory stream for each folder on the current path and reads from the innermost
 * one. A subfolder is pushed when met and read to its end before its parent resumes where it
 * stopped; popping a level closes its stream. The recorded folder ids outlive the levels, so a
 * folder stays known after it has been left.
 */
#include "local/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "paths/vault_paths.h"

namespace vault_sync {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

using FolderId = std::pair<dev_t, ino_t>;

// One open folder on the walk's way, read as the walk goes.
struct Level {
  std::unique_ptr<DIR, DirCloser> dir;
  std::string path;
  std::size_t depth = 0;
};

std::unique_ptr<DIR, DirCloser> open_below(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = ::fdopendir(fd);
  // The stream takes over fd only on success, so a failure must close it here.
  if (dir == nullptr) ::close(fd);
  return std::unique_ptr<DIR, DirCloser>(dir);
}

}  // namespace

void walk_folder_entries(const std::string& folder, const std::function<void(const WalkedEntry&)>& visit) {
  std::set<FolderId> walked;
  std::vector<Level> stack;
  {
    std::unique_ptr<DIR, DirCloser> top(::opendir(folder.c_str()));
    if (!top) return;
    struct stat info;
    if (::fstat(::dirfd(top.get()), &info) == 0) walked.insert({info.st_dev, info.st_ino});
    stack.push_back({std::move(top), folder, 0});
  }
  while (!stack.empty()) {
    Level& level = stack.back();
    const dirent* entry = ::readdir(level.dir.get());
    if (entry == nullptr) {
      stack.pop_back();
      continue;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = level.path;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    const int at = ::dirfd(level.dir.get());
    struct stat info;
    const bool readable = ::fstatat(at, entry->d_name, &info, 0) == 0;
    if (readable && S_ISDIR(info.st_mode)) {
      // Deeper than any vault path may go, a folder is not walked: the walk's open folders stay few.
      if (level.depth + 1 >= kMaxVaultPathDepth || !walked.insert({info.st_dev, info.st_ino}).second) continue;
      auto below = open_below(at, entry->d_name);
      // The push may move the levels, so level is not used after it.
      if (below) stack.push_back({std::move(below), std::move(path), level.depth + 1});
      continue;
    }
    // Name, path and metadata point into this round's data and hold only during the call.
    visit(WalkedEntry{name, path, readable ? &info : nullptr});
  }
}

}  // namespace vault_sync
