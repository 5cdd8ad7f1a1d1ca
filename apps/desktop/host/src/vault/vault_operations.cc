#include "vault/vault_operations.h"

#include <cerrno>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/os_error.h"
#include "local/folder_walk.h"
#include "vault/vault_layout.h"

namespace velmora::vault {
namespace {

using VoidResult = vault_sync::Result<void, std::string>;

bool usable_path(std::string_view path) {
  return !path.empty() && path.front() == '/' && path.find('\0') == std::string_view::npos;
}

std::string join(std::string_view folder, std::string_view relative) {
  std::string out(folder);
  if (out.back() != '/') out += '/';
  out += relative;
  return out;
}

// Writes `bytes` to a new file at `path`. False with errno EEXIST when something of that name already exists
// (never replaced, and a link there is not followed); false with another errno on failure.
bool write_new_file(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return ::close(fd) == 0;
}

}  // namespace

VoidResult init_vault(files::FileScope& scope, std::string_view path) {
  if (auto granted = scope.grant_folder(path); !granted.ok()) return granted.error().message;
  for (const std::string& folder : vault_folders()) {
    std::error_code error;
    std::filesystem::create_directories(join(path, folder), error);
    if (error) return files::os_error_text(error.value());
  }
  for (const DefaultFile& file : default_vault_files()) {
    if (!write_new_file(join(path, file.path), file.bytes) && errno != EEXIST) {
      return files::os_error_text(errno);
    }
  }
  // A vault made just now was granted before its folder stood there: the grant takes the folder as made.
  if (auto granted = scope.grant_folder(path); !granted.ok()) return granted.error().message;
  return {};
}

bool check_vault(std::string_view path) {
  if (!usable_path(path)) return false;
  struct stat info;
  return ::stat(join(path, ".velmora/workspace.json").c_str(), &info) == 0;
}

bool open_vault_scope(files::FileScope& scope, std::string_view path) {
  if (!usable_path(path)) return false;
  struct stat info;
  if (::stat(std::string(path).c_str(), &info) != 0) return false;
  return scope.grant_folder(path).ok();
}

VaultSize vault_size(std::string_view path) {
  VaultSize size;
  if (!usable_path(path)) return size;
  struct stat info;
  if (::stat(std::string(path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return size;
  vault_sync::walk_folder_entries(std::string(path), [&size](const vault_sync::WalkedEntry& entry) {
    // A dangling link (or an entry we may not inspect) counts as a file of 0 bytes.
    ++size.files;
    if (entry.metadata != nullptr) size.bytes += static_cast<std::uint64_t>(entry.metadata->st_size);
  });
  return size;
}

}  // namespace velmora::vault
