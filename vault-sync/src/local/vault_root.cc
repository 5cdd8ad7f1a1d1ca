#include "local/vault_root.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <optional>

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

std::error_code error_of(int err) { return {err, std::generic_category()}; }

VaultRefusal refusal(VaultRefusal::Kind kind, int err) { return VaultRefusal{kind, error_of(err)}; }

// The non-empty components of a "/" separated path ("." and ".." kept).
std::vector<std::string> components_of(std::string_view path) {
  std::vector<std::string> parts;
  while (!path.empty()) {
    const std::size_t end = path.find('/');
    const std::string_view part = path.substr(0, end);
    if (!part.empty()) parts.emplace_back(part);
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return parts;
}

// The path the system gives the open folder `fd`; none when it cannot tell.
std::optional<std::string> real_path_of(int fd) {
  std::string buffer(PATH_MAX + 1, '\0');
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size() || buffer.front() != '/') return std::nullopt;
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += '/';
    text += name;
  }
  return text;
}

}  // namespace

Result<VaultRoot, std::error_code> VaultRoot::open(const fs::path& vault, std::string guarded) {
  UniqueFd fd(::open(vault.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return error_of(errno);
  std::vector<std::vector<std::string>> spellings;
  if (auto real = real_path_of(fd.get())) {
    spellings.push_back(components_of(*real));
  } else {
    std::error_code ec;
    const fs::path canonical = fs::canonical(vault, ec);
    if (ec) return ec;
    spellings.push_back(components_of(canonical.native()));
  }
  std::error_code ec;
  const fs::path given = fs::absolute(vault, ec).lexically_normal();
  if (!ec) {
    auto parts = components_of(given.native());
    if (parts != spellings.front()) spellings.push_back(std::move(parts));
  }
  return VaultRoot(vault, std::move(fd), std::move(spellings), std::move(guarded));
}

Result<VaultEntry, VaultRefusal> VaultRoot::find(std::string_view relative) const {
  std::deque<std::string> pending;
  for (std::string& part : components_of(relative)) pending.push_back(std::move(part));
  // Where the way stands: the names below the root (never links), the device and inode of each, and what the last
  // of them is, open O_PATH (none at the root itself). Only this one descriptor is held, however deep the way.
  std::vector<std::string> place;
  std::vector<std::pair<dev_t, ino_t>> identities;
  UniqueFd here;
  bool at_folder = true;
  // While a link's target runs outside the root: where it is, as absolute components. Nothing is opened there: it
  // can only come back by naming the root.
  std::optional<std::vector<std::string>> outside;
  int links = 0;
  bool through_link = false;

  const auto back_at_root = [&] {
    for (const auto& spelling : spellings_) {
      if (*outside != spelling) continue;
      outside.reset();
      place.clear();
      identities.clear();
      here.reset();
      at_folder = true;
      return;
    }
  };
  // After "..": the folder above. Its ".." is taken when that is still the folder the way came through (the same
  // device and inode): one step, however deep the way. Else it is opened again from the root along the names of
  // the way (each a folder, not followed if it became a link meanwhile).
  const auto reopen_place = [&]() -> std::optional<VaultRefusal> {
    if (!place.empty() && here.valid()) {
      UniqueFd above(::openat(here.get(), "..", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      struct stat status;
      if (above.valid() && ::fstat(above.get(), &status) == 0 && status.st_dev == identities.back().first &&
          status.st_ino == identities.back().second) {
        here = std::move(above);
        return std::nullopt;
      }
    }
    here.reset();
    for (const std::string& name : place) {
      UniqueFd next(::openat(here.valid() ? here.get() : fd_.get(), name.c_str(),
                             O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!next.valid()) {
        const int err = errno;
        return refusal(err == ENOENT || err == ENOTDIR ? VaultRefusal::Missing : VaultRefusal::System, err);
      }
      here = std::move(next);
    }
    return std::nullopt;
  };
  while (!pending.empty()) {
    std::string name = std::move(pending.front());
    pending.pop_front();
    if (outside) {
      if (name == "..") {
        if (!outside->empty()) outside->pop_back();
      } else if (name != ".") {
        outside->push_back(std::move(name));
      }
      back_at_root();
      continue;
    }
    if (!at_folder) return refusal(VaultRefusal::Missing, ENOTDIR);
    if (name == ".") continue;
    if (name == "..") {
      if (!place.empty()) {
        place.pop_back();
        identities.pop_back();
        if (auto refused = reopen_place()) return *refused;
      } else if (!spellings_.front().empty()) {
        outside.emplace(spellings_.front().begin(), spellings_.front().end() - 1);
      }
      continue;
    }
    UniqueFd next(::openat(here.valid() ? here.get() : fd_.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      const int err = errno;
      return refusal(err == ENOENT || err == ENOTDIR ? VaultRefusal::Missing : VaultRefusal::System, err);
    }
    struct stat status;
    if (::fstat(next.get(), &status) != 0) return refusal(VaultRefusal::System, errno);
    if (S_ISLNK(status.st_mode)) {
      if (++links > kMaxLinks) return refusal(VaultRefusal::Missing, ELOOP);
      through_link = true;
      std::string target(PATH_MAX + 1, '\0');
      const ssize_t n = ::readlinkat(next.get(), "", target.data(), target.size());
      if (n < 0) return refusal(VaultRefusal::System, errno);
      if (n == 0 || static_cast<std::size_t>(n) >= target.size()) return refusal(VaultRefusal::Missing, ENOENT);
      target.resize(static_cast<std::size_t>(n));
      const auto parts = components_of(target);
      pending.insert(pending.begin(), parts.begin(), parts.end());
      if (target.front() == '/') {
        outside.emplace();
        back_at_root();
      }
      continue;
    }
    at_folder = S_ISDIR(status.st_mode);
    here = std::move(next);
    place.push_back(std::move(name));
    identities.emplace_back(status.st_dev, status.st_ino);
  }
  if (outside) return refusal(VaultRefusal::Outside, EXDEV);
  if (through_link && !guarded_.empty() && !place.empty() && place.front() == guarded_)
    return refusal(VaultRefusal::AppFolder, EACCES);

  VaultEntry entry;
  entry.fd = here.valid() ? std::move(here) : UniqueFd(::openat(fd_.get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!entry.fd.valid() || ::fstat(entry.fd.get(), &entry.status) != 0) return refusal(VaultRefusal::System, errno);
  entry.place = joined(place);
  entry.through_link = through_link;
  return entry;
}

Result<UniqueFd, std::error_code> VaultRoot::open_for_reading(const VaultEntry& entry) {
  return open_for_reading(entry.fd.get(), entry.status);
}

Result<UniqueFd, std::error_code> VaultRoot::open_for_reading(int path_fd, const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return error_of(EISDIR);
  if (!S_ISREG(status.st_mode)) return error_of(EINVAL);
  // The descriptor's own entry in /proc names the very file it holds, whatever has been put under its name since.
  const std::string self = "/proc/self/fd/" + std::to_string(path_fd);
  UniqueFd file(::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return error_of(errno);
  return file;
}

}  // namespace vault_sync
