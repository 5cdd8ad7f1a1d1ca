#include "files/folder_from_grant.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>

#include "local/folder_below.h"

namespace velmora::files {

vault_sync::Result<vault_sync::UniqueFd, int> open_folder_from(const std::string& root, const std::string& resolved,
                                                               bool create_folders) {
  vault_sync::UniqueFd top(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!top.valid() && errno == ENOENT && create_folders) {
    // A folder granted before it was made (a new vault): it is made where it was granted.
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (error) return error.value();
    top = vault_sync::UniqueFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (!top.valid()) return errno;
  const std::string relative = resolved == root ? std::string() : resolved.substr(root == "/" ? 1 : root.size() + 1);
  auto folder = vault_sync::open_folder_below(top.get(), relative, create_folders);
  if (!folder) return folder.error().value();
  return std::move(folder).value();
}

}  // namespace velmora::files
