#include "support/temp_vault.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vault_sync::testing {

namespace fs = std::filesystem;

TempVault::TempVault() {
  std::string pattern = (fs::temp_directory_path() / "velmora-vault-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

namespace {

// How deep the removal goes before it moves a folder up to the root to be removed from there: a tree of any depth is
// removed with few folders open at once.
constexpr int kRemovalDepth = 64;

// Removes everything in the folder open as `folder` (owned), one entry at a time relative to it, so trees deeper
// than the longest path the system takes are removed too; permissions a test took away are given back first. A
// folder `depth` levels down is moved to `root` instead (under a new name), for a later round; true when one was.
bool empty_folder(int folder, int root, int depth, int& moved) {
  DIR* dir = ::fdopendir(folder);
  if (dir == nullptr) {
    ::close(folder);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  bool left = false;
  for (const std::string& name : names) {
    struct stat st;
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ::fchmodat(::dirfd(dir), name.c_str(), 0700, 0);
      if (depth >= kRemovalDepth) {
        const std::string up = ".removing-" + std::to_string(++moved);
        if (::renameat(::dirfd(dir), name.c_str(), root, up.c_str()) == 0) {
          left = true;
          continue;
        }
      }
      const int sub = ::openat(::dirfd(dir), name.c_str(), O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) left = empty_folder(sub, root, depth + 1, moved) || left;
      ::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
  }
  ::closedir(dir);
  return left;
}

}  // namespace

TempVault::~TempVault() {
  ::chmod(root_.c_str(), 0700);
  const int root = ::open(root_.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  if (root >= 0) {
    int moved = 0;
    for (int round = 0; round < 1000; ++round) {
      const int folder = ::openat(root, ".", O_DIRECTORY | O_RDONLY | O_CLOEXEC);
      if (folder < 0 || !empty_folder(folder, root, 0, moved)) break;
    }
    ::close(root);
  }
  ::rmdir(root_.c_str());
}

void make_nested_folders(const fs::path& at, std::size_t levels, std::string_view file, std::string_view content) {
  int folder = ::open(at.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  for (std::size_t i = 0; i < levels && folder >= 0; ++i) {
    ::mkdirat(folder, "d", 0777);
    const int next = ::openat(folder, "d", O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ::close(folder);
    folder = next;
  }
  if (folder < 0) throw std::runtime_error("cannot nest folders below " + at.string());
  if (!file.empty()) {
    const int out = ::openat(folder, std::string(file).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool written =
        out >= 0 && ::write(out, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    if (out >= 0) ::close(out);
    if (!written) throw std::runtime_error("cannot write the file below the nested folders of " + at.string());
  }
  ::close(folder);
}

fs::path TempVault::write(std::string_view relative, std::string_view content) const {
  const fs::path p = root_ / relative;
  // One folder at a time, each relative to the one before: `relative` may be longer than the system takes at once.
  int folder = ::open(root_.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  for (const fs::path& part : fs::path(relative).parent_path()) {
    ::mkdirat(folder, part.c_str(), 0777);
    const int next = ::openat(folder, part.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    ::close(folder);
    folder = next;
  }
  const int out = folder < 0 ? -1
                             : ::openat(folder, fs::path(relative).filename().c_str(),
                                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (folder >= 0) ::close(folder);
  const bool written = out >= 0 && ::write(out, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  if (out >= 0) ::close(out);
  if (!written) throw std::runtime_error("cannot write " + p.string());
  return p;
}

void TempVault::set_mtime(std::string_view relative, long long seconds, long nanos) const {
  const fs::path p = root_ / relative;
  struct timespec times[2];
  times[0].tv_sec = seconds;
  times[0].tv_nsec = nanos;
  times[1] = times[0];
  if (::utimensat(AT_FDCWD, p.c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed");
}

}  // namespace vault_sync::testing
