#include "local/folder_walk.h"

#include <dirent.h>

#include <memory>
#include <set>
#include <utility>

namespace vault_sync {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

using FolderId = std::pair<dev_t, ino_t>;

void walk(const std::string& folder, std::set<FolderId>& walked, const std::function<void(const WalkedEntry&)>& visit) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    struct stat info;
    const bool readable = ::stat(path.c_str(), &info) == 0;
    if (readable && S_ISDIR(info.st_mode)) {
      if (walked.insert({info.st_dev, info.st_ino}).second) walk(path, walked, visit);
      continue;
    }
    visit(WalkedEntry{name, path, readable ? &info : nullptr});
  }
}

}  // namespace

void walk_folder_entries(const std::string& folder, const std::function<void(const WalkedEntry&)>& visit) {
  std::set<FolderId> walked;
  struct stat info;
  if (::stat(folder.c_str(), &info) == 0) walked.insert({info.st_dev, info.st_ino});
  walk(folder, walked, visit);
}

}  // namespace vault_sync
