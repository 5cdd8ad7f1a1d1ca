#include "files/folder_from_grant.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#include "local/folder_below.h"

namespace velmora::files {
namespace {

constexpr int kRootFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Why the granted folder did not open: a link in its place (which the open may call "not a folder") is the link it is.
int refusal(const std::string& path) {
  const int err = errno;
  struct stat info;
  if (err == ENOTDIR && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return ELOOP;
  return err;
}

}  // namespace

vault_sync::Result<vault_sync::UniqueFd, int> open_folder_from(const WalkRoot& root, const std::string& resolved,
                                                               bool create_folders) {
  vault_sync::UniqueFd top(::open(root.path.c_str(), kRootFlags));
  if (!top.valid() && errno == ENOENT && create_folders && !root.identity) {
    // A folder granted before it was made (a new vault): it is made where it was granted.
    std::error_code error;
    std::filesystem::create_directories(root.path, error);
    if (error) return error.value();
    top = vault_sync::UniqueFd(::open(root.path.c_str(), kRootFlags));
  }
  if (!top.valid()) return refusal(root.path);
  if (root.identity) {
    struct stat info;
    if (::fstat(top.get(), &info) != 0) return errno;
    const FolderIdentity found{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    if (found != *root.identity) return ESTALE;
  }
  const std::string relative =
      resolved == root.path ? std::string() : resolved.substr(root.path == "/" ? 1 : root.path.size() + 1);
  auto folder = vault_sync::open_folder_below(top.get(), relative, create_folders);
  if (!folder) return folder.error().value();
  return std::move(folder).value();
}

}  // namespace velmora::files
