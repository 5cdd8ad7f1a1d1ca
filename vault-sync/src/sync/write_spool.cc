#include "sync/write_spool.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "records/uuid.h"

namespace vault_sync {
namespace {

constexpr std::string_view kPrefix = ".sync-staged.tmp-";

SyncError io_error(int err, const std::filesystem::path& path) {
  const std::error_code code(err, std::generic_category());
  return SyncError::io(code, code.message() + " (path: " + path.string() + ")");
}

}  // namespace

WriteSpool::WriteSpool(std::filesystem::path vault) : vault_(std::move(vault)) {
  folder_ = open_folder();
  if (folder_ < 0) return;
  // Spool files of a pass that never ended (the process died) are of no use to anyone.
  const int listing = ::dup(folder_);
  if (listing < 0) return;
  if (DIR* dir = ::fdopendir(listing)) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name.starts_with(kPrefix)) ::unlinkat(folder_, entry->d_name, 0);
    }
    ::closedir(dir);
  } else {
    ::close(listing);
  }
}

WriteSpool::~WriteSpool() {
  if (folder_ < 0) return;
  for (const std::string& name : pending_) ::unlinkat(folder_, name.c_str(), 0);
  ::close(folder_);
}

int WriteSpool::open_folder() const {
  const int vault = ::open(vault_.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  if (vault < 0) return -1;
  const int folder = ::openat(vault, ".velmora", O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  ::close(vault);
  return folder;
}

Result<std::optional<std::string>> WriteSpool::put(std::span<const std::uint8_t> bytes) {
  if (folder_ < 0) return std::optional<std::string>();
  std::string name;
  int out = -1;
  for (int attempt = 0; attempt < 8 && out < 0; ++attempt) {
    name = std::string(kPrefix) + new_uuid_v4().substr(0, 8);
    out = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0 && errno != EEXIST) break;
  }
  const std::filesystem::path shown = vault_ / ".velmora" / name;
  if (out < 0) return io_error(errno, shown);
  pending_.insert(name);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(out);
      return io_error(err, shown);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(out) != 0) return io_error(errno, shown);
  return std::optional<std::string>(name);
}

Result<void> WriteSpool::place(const std::string& name, int target_folder, const std::string& target_name,
                               const std::filesystem::path& target) {
  if (folder_ < 0) return io_error(EBADF, target);
  // The new content must be on disk before the name points at it.
  const int file = ::openat(folder_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return io_error(errno, target);
  const int synced = ::fsync(file);
  const int sync_error = errno;
  ::close(file);
  if (synced != 0) return io_error(sync_error, target);
  if (::renameat(folder_, name.c_str(), target_folder, target_name.c_str()) != 0) return io_error(errno, target);
  pending_.erase(name);
  return {};
}

}  // namespace vault_sync
