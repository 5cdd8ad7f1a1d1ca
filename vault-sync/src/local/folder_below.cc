#include "local/folder_below.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace vault_sync {
namespace {

constexpr int kFolderFlags = O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC;

std::error_code error_of(int err) { return {err, std::generic_category()}; }

bool is_plain_name(const std::string& name) { return !name.empty() && name != "." && name != ".." && name != "/"; }

// Why `name` in `folder` did not open as a folder: a symbolic link there (which the open refuses as "not a
// folder") is reported as the link it is.
int refusal(int folder, const std::string& name) {
  const int err = errno;
  struct stat st;
  if (err == ENOTDIR && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    return ELOOP;
  return err;
}

}  // namespace

Result<UniqueFd, std::error_code> open_folder_below(int root, const std::filesystem::path& relative, bool create) {
  UniqueFd folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (!folder.valid()) return error_of(errno);
  for (const std::filesystem::path& part : relative) {
    const std::string name = part.string();
    if (!is_plain_name(name)) return error_of(EINVAL);
    if (create && ::mkdirat(folder.get(), name.c_str(), 0777) != 0 && errno != EEXIST) return error_of(errno);
    UniqueFd next(::openat(folder.get(), name.c_str(), kFolderFlags));
    if (!next.valid()) return error_of(refusal(folder.get(), name));
    folder = std::move(next);
  }
  return folder;
}

}  // namespace vault_sync
