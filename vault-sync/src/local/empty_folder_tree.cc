#include "local/empty_folder_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "local/unique_fd.h"
#include "paths/vault_paths.h"

namespace vault_sync {
namespace {

constexpr int kFolderFlags = O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC;

// The names of the entries of the open folder `folder` (its own descriptor is left open), or none when it cannot
// be listed.
bool list_entries(int folder, std::vector<std::string>& names) {
  const int listed = ::dup(folder);
  if (listed < 0) return false;
  DIR* dir = ::fdopendir(listed);
  if (dir == nullptr) {
    ::close(listed);
    return false;
  }
  while (const dirent* entry = ::readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return true;
}

// Whether the folder `name` of `parent` holds nothing but empty folders, `depth` levels down so far; with `remove`,
// it is removed bottom-up as well.
bool empty_tree(int parent, const std::string& name, std::size_t depth, bool remove) {
  if (depth >= kMaxVaultPathDepth) return false;
  UniqueFd folder(::openat(parent, name.c_str(), kFolderFlags));
  if (!folder.valid()) return false;
  std::vector<std::string> names;
  if (!list_entries(folder.get(), names)) return false;
  for (const std::string& entry : names) {
    struct stat st;
    if (::fstatat(folder.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (!empty_tree(folder.get(), entry, depth + 1, remove)) return false;
  }
  return !remove || ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

bool is_empty_folder_tree(int parent, const std::string& name) {
  struct stat st;
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return false;
  return empty_tree(parent, name, 0, false);
}

bool remove_empty_folder_tree(int parent, const std::string& name) {
  // Looked at whole first, so that a folder holding anything loses none of its empty folders either.
  return is_empty_folder_tree(parent, name) && empty_tree(parent, name, 0, true);
}

}  // namespace vault_sync
