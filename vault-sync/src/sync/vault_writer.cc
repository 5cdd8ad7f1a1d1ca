#include "sync/vault_writer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "local/empty_folder_tree.h"
#include "local/folder_below.h"
#include "local/own_temporaries.h"
#include "state/sync_files.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

constexpr int kFolderFlags = O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kOwnerOnly = 0600;

SyncError io_error(int err, const fs::path& path) {
  const std::error_code code(err, std::generic_category());
  return SyncError::io(code, code.message() + " (path: " + path.string() + ")");
}

bool is_plain_name(const std::string& name) { return !name.empty() && name != "." && name != ".." && name != "/"; }

// The mode a new file gets: 0666 less the umask, which is read from the process status (reading it with umask()
// would briefly change it for every thread).
mode_t new_file_mode() {
  static const mode_t mode = [] {
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (!line.starts_with("Umask:")) continue;
      try {
        mask = static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
      } catch (const std::exception&) {
      }
      break;
    }
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

SyncError held_write_error(const WriteObstacle& obstacle) {
  const auto error = [&](std::errc code, const char* what) {
    return SyncError::io(std::make_error_code(code), std::string(what) + " (path: " + obstacle.at.generic_string() + ")");
  };
  switch (obstacle.kind) {
    case WriteObstacle::Link:
      return error(std::errc::too_many_symbolic_link_levels, "a symbolic link stands on the way to a synced file");
    case WriteObstacle::NotAFolder:
      return error(std::errc::not_a_directory, "a file stands where a synced file's folder goes");
    case WriteObstacle::Folder:
      return error(std::errc::is_a_directory, "a folder stands where a synced file goes");
    case WriteObstacle::NotAFile:
    case WriteObstacle::None:
      break;
  }
  return error(std::errc::file_exists, "something other than a file stands where a synced file goes");
}

bool is_owner_only_vault_file(const fs::path& relative) { return relative.generic_string() == kSyncConfigFile; }

mode_t new_vault_file_mode(const fs::path& relative) {
  return is_owner_only_vault_file(relative) ? kOwnerOnly : new_file_mode();
}

Result<VaultWriter> VaultWriter::open(const fs::path& vault) {
  std::error_code ec;
  const fs::path real = fs::canonical(vault, ec);
  if (ec) return SyncError::io(ec, ec.message() + " (path: " + vault.string() + ")");
  UniqueFd root(::open(real.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  if (!root.valid()) return io_error(errno, vault);
  return VaultWriter(vault, std::move(root));
}

Result<UniqueFd> VaultWriter::open_folder_of(const fs::path& relative, bool create) const {
  if (!is_plain_name(relative.filename().string())) return io_error(EINVAL, shown(relative));
  auto folder = open_folder_below(root_.get(), relative.parent_path(), create);
  if (!folder) return io_error(folder.error().value(), shown(relative));
  return std::move(folder).value();
}

Result<VaultFileTarget> VaultWriter::prepare(const fs::path& relative, bool create_folders,
                                             std::optional<mode_t> mode_if_new) const {
  auto folder = open_folder_of(relative, create_folders);
  if (!folder) return std::move(folder).error();
  const mode_t mode_of_new =
      is_owner_only_vault_file(relative) ? kOwnerOnly : (mode_if_new.value_or(new_file_mode()) & 0777);
  VaultFileTarget target{std::move(*folder), relative.filename().string(), mode_of_new};
  struct stat existing;
  if (!is_owner_only_vault_file(relative) &&
      ::fstatat(target.folder.get(), target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(existing.st_mode))
    target.mode = existing.st_mode & 0777;
  return target;
}

Result<void> VaultWriter::write(const fs::path& relative, std::span<const std::uint8_t> bytes) const {
  auto written = write_unless_changed(relative, bytes, nullptr, std::nullopt);
  if (!written) return std::move(written).error();
  return {};
}

Result<bool> VaultWriter::write_if_unchanged(const fs::path& relative, std::span<const std::uint8_t> bytes,
                                             const ExpectedFile& expected, std::optional<mode_t> mode_if_new) const {
  return write_unless_changed(relative, bytes, &expected, mode_if_new);
}

Result<bool> VaultWriter::write_unless_changed(const fs::path& relative, std::span<const std::uint8_t> bytes,
                                               const ExpectedFile* expected, std::optional<mode_t> mode_if_new) const {
  // A file expected where its folder is gone went with the folder: nothing is created for it.
  const bool existing = expected != nullptr && expected->present;
  auto target = prepare(relative, !existing, mode_if_new);
  if (!target) {
    if (existing && target.error().is_io_not_found()) return false;
    return std::move(target).error();
  }
  const int folder = target->folder.get();
  const std::string temp = own_temporary_name(target->name);
  UniqueFd out(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly));
  if (!out.valid()) return io_error(errno, shown(relative));
  const auto fail = [&](int err) {
    out.reset();
    ::unlinkat(folder, temp.c_str(), 0);
    return Result<bool>(io_error(err, shown(relative)));
  };
  if (!write_all(out.get(), bytes)) return fail(errno);
  if (::fchmod(out.get(), target->mode) != 0) return fail(errno);
  if (::fsync(out.get()) != 0) return fail(errno);
  if (out.reset() != 0) return fail(errno);
  if (expected == nullptr) {
    if (::renameat(folder, temp.c_str(), folder, target->name.c_str()) != 0) return fail(errno);
    return true;
  }
  auto renamed = rename_if_as_expected(folder, temp, folder, target->name, *expected, shown(relative));
  if (!renamed || !*renamed) ::unlinkat(folder, temp.c_str(), 0);
  return renamed;
}

void VaultWriter::remove(const fs::path& relative) const {
  auto folder = open_folder_of(relative, false);
  if (!folder) return;
  ::unlinkat(folder->get(), relative.filename().c_str(), 0);
}

void VaultWriter::remove_empty_folder(const fs::path& relative) const {
  auto folder = open_folder_of(relative, false);
  if (!folder) return;
  (void)remove_empty_folder_tree(folder->get(), relative.filename().string());
}

bool VaultWriter::remove_if_unchanged(const fs::path& relative, const ExpectedFile& expected) const {
  auto folder = open_folder_of(relative, false);
  // A folder on the way that is gone took the file with it: that, too, is a change.
  if (!folder) return !(folder.error().is_io_not_found() && expected.present);
  const std::string name = relative.filename().string();
  if (!is_as_expected(folder->get(), name, expected)) return false;
  ::unlinkat(folder->get(), name.c_str(), 0);
  return true;
}

Result<bool> VaultWriter::runs_through_link(const fs::path& relative) const {
  auto obstacle = obstacle_to(relative);
  if (!obstacle) return std::move(obstacle).error();
  return obstacle->kind == WriteObstacle::Link;
}

Result<WriteObstacle> VaultWriter::obstacle_to(const fs::path& relative) const {
  UniqueFd folder(::dup(root_.get()));
  if (!folder.valid()) return io_error(errno, shown(relative));
  fs::path at;
  auto part = relative.begin();
  while (part != relative.end()) {
    const std::string name = part->string();
    at /= *part;
    const bool last = ++part == relative.end();
    struct stat st;
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return WriteObstacle{};  // nothing further exists yet: the writer creates it
      return io_error(errno, shown(relative));
    }
    if (S_ISLNK(st.st_mode)) return WriteObstacle{WriteObstacle::Link, at};
    if (last) {
      if (S_ISREG(st.st_mode)) return WriteObstacle{};
      return WriteObstacle{S_ISDIR(st.st_mode) ? WriteObstacle::Folder : WriteObstacle::NotAFile, at};
    }
    if (!S_ISDIR(st.st_mode)) return WriteObstacle{WriteObstacle::NotAFolder, at};
    UniqueFd next(::openat(folder.get(), name.c_str(), kFolderFlags));
    if (!next.valid()) return io_error(errno, shown(relative));
    folder = std::move(next);
  }
  return WriteObstacle{};
}

}  // namespace vault_sync
