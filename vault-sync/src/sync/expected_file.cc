/*
 * Keeps a rename from replacing a vault file that is no longer what a scan found. is_as_expected
 * compares the file's status first and reads and hashes the content only when that differs.
 * rename_if_as_expected relies on that check when a file is expected, and on the kernel's own
 * refusal when none is.
 */
#include "sync/expected_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "local/local_files.h"
#include "local/unique_fd.h"
#include "scan/content_hash.h"

namespace vault_sync {
namespace {

// The whole content of the regular file `name` (never through a link), or none when it cannot be read.
std::optional<std::string> read_plain_file(int folder, const std::string& name) {
  UniqueFd file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  struct stat st;
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes;
  // One byte beyond the reported size leaves room for the read that returns 0 at the end: a
  // 10-byte file gets 11 and never grows the buffer. It also keeps an empty file's buffer above 0,
  // which doubling could not enlarge.
  bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t filled = 0;
  while (true) {
    // Must come before the read: reading into no space returns 0 and would pass for the end of the
    // file.
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return bytes;
}

SyncError io_error(int err, const std::filesystem::path& path) {
  const std::error_code code(err, std::generic_category());
  return SyncError::io(code, code.message() + " (path: " + path.string() + ")");
}

}  // namespace

bool is_as_expected(int folder, const std::string& name, const ExpectedFile& expected) {
  struct stat st;
  // Only ENOENT proves absence; another error, such as EACCES, gives false even when nothing was
  // expected.
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT && !expected.present;
  if (!expected.present || !S_ISREG(st.st_mode)) return false;
  const LocalFileMetadata now = metadata_of(st);
  if (now.size == expected.size && now.modified == expected.modified && now.identity == expected.identity) return true;
  const auto bytes = read_plain_file(folder, name);
  return bytes && content_hash(*bytes) == expected.hash;
}

Result<bool> rename_if_as_expected(int from_folder, const std::string& from, int folder, const std::string& name,
                                   const ExpectedFile& expected, const std::filesystem::path& shown) {
  if (!expected.present) {
    if (::renameat2(from_folder, from.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    // A file system that cannot refuse to replace: the check has to stand in for the refusal.
    if (errno != EINVAL && errno != ENOSYS) return io_error(errno, shown);
  }
  // Reached with an expected file, or with an expected absence after EINVAL or ENOSYS. renameat
  // replaces an existing file, so this check has to come directly before it.
  if (!is_as_expected(folder, name, expected)) return false;
  if (::renameat(from_folder, from.c_str(), folder, name.c_str()) != 0) return io_error(errno, shown);
  return true;
}

}  // namespace vault_sync
