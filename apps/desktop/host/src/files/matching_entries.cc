#include "files/matching_entries.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_time.h"
#include "files/os_error.h"
#include "local/unique_fd.h"
#include "files/utf8_text.h"

namespace velmora::files {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// A folder is looked at by one thread per this many entries, by at most kMaxLookingThreads.
constexpr std::size_t kEntriesPerLookingThread = 4096;
constexpr std::size_t kMaxLookingThreads = 4;

}  // namespace

LookedAtEntry look_at_entry(const FileScope& scope, int folder_fd, std::uint64_t folder_device,
                            const std::string& folder_prefix, const std::string& raw_name) {
  LookedAtEntry out;
  out.entry.name = decode_utf8_lossy(raw_name);
  struct stat info;
  if (::fstatat(folder_fd, raw_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return out;
    // Unreadable for another reason: told by its name alone, and looked at again next time.
    out.state = EntryState::Listed;
    out.changes_unseen = true;
    return out;
  }
  out.state = EntryState::Listed;
  out.entry.is_symlink = S_ISLNK(info.st_mode);
  bool told = true;
  if (out.entry.is_symlink) {
    out.changes_unseen = true;
    if (::fstatat(folder_fd, raw_name.c_str(), &info, 0) != 0) return out;  // a dangling link: neither file nor folder
    // As in read_dir: a link's time is told only when its target lies inside the scope.
    told = !S_ISDIR(info.st_mode) && scope.check(folder_prefix + raw_name).ok();
  } else {
    out.changes_unseen = info.st_nlink > 1 || static_cast<std::uint64_t>(info.st_dev) != folder_device;
  }
  if (S_ISDIR(info.st_mode)) {
    out.state = EntryState::Folder;
    return out;
  }
  out.entry.is_file = S_ISREG(info.st_mode);
  if (told) {
    out.entry.mtime_ms = milliseconds_of(info.st_mtim);
    if (out.entry.is_file) out.entry.size = static_cast<std::uint64_t>(info.st_size);
  }
  return out;
}

FileResult<std::vector<MatchingEntry>> read_matching_entries(const FileScope& scope, int folder_fd,
                                                             const std::string& folder_prefix,
                                                             std::string_view suffix) {
  struct stat folder;
  if (::fstat(folder_fd, &folder) != 0) return FileError{os_error_text(errno)};
  // A descriptor of its own, so that closing the listing leaves the caller's open.
  vault_sync::UniqueFd listing_fd(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing_fd.valid()) return FileError{os_error_text(errno)};
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing_fd.get()));
  if (!dir) return FileError{os_error_text(errno)};
  listing_fd.release();  // the listing closes it now
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno != 0) return FileError{os_error_text(errno)};
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !name.ends_with(suffix) || entry->d_type == DT_DIR) continue;
    names.emplace_back(name);
  }
  std::vector<MatchingEntry> entries(names.size());
  const auto look = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      entries[i].looked = look_at_entry(scope, folder_fd, folder.st_dev, folder_prefix, names[i]);
      // Gone meanwhile: listed as read_dir would, by its name alone.
      if (entries[i].looked.state == EntryState::Gone) entries[i].looked.state = EntryState::Listed;
      entries[i].raw_name = std::move(names[i]);
    }
  };
  // Each entry costs a stat or two, microseconds each: a folder of tens of thousands of notes is looked at by a
  // few threads at once, each taking one stretch of the names.
  const std::size_t threads =
      std::min(kMaxLookingThreads, std::max<std::size_t>(1, names.size() / kEntriesPerLookingThread));
  const std::size_t stretch = (names.size() + threads - 1) / std::max<std::size_t>(threads, 1);
  std::vector<std::jthread> helpers;
  for (std::size_t t = 1; t < threads; ++t) {
    const std::size_t from = t * stretch, to = std::min(names.size(), from + stretch);
    try {
      helpers.emplace_back(look, from, to);
    } catch (const std::system_error&) {
      look(from, to);  // no thread to be had: this one does that stretch too
    }
  }
  look(0, std::min(names.size(), stretch));
  helpers.clear();  // joins them
  return entries;
}

std::vector<DirEntry> listed_entries(std::vector<MatchingEntry> entries) {
  std::vector<DirEntry> out;
  out.reserve(entries.size());
  for (MatchingEntry& e : entries) {
    if (e.looked.state == EntryState::Listed) out.push_back(std::move(e.looked.entry));
  }
  return out;
}

}  // namespace velmora::files
