#include "sync/staged_changes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "records/uuid.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

SyncError io_error(int err, const fs::path& path) {
  const std::error_code code(err, std::generic_category());
  return SyncError::io(code, code.message() + " (path: " + path.string() + ")");
}

bool lies_within(const fs::path& inner, const fs::path& outer) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i)
    if (i == inner.end() || *i != *o) return false;
  return true;
}

// Opens the folder that holds `target`, creating missing folders when `create` is set. A folder link on the way is
// followed only when its resolved place lies inside the vault.
Result<Fd> open_parent(const fs::path& vault_real, const fs::path& relative, bool create, const fs::path& target) {
  Fd dir(::open(vault_real.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  if (!dir.valid()) return io_error(errno, vault_real);
  fs::path walked = vault_real;
  for (const fs::path& part : relative.parent_path()) {
    const std::string name = part.string();
    if (name.empty() || name == "." || name == "/") continue;
    if (name == "..") return io_error(EACCES, target);
    if (create && ::mkdirat(dir.get(), name.c_str(), 0777) != 0 && errno != EEXIST) return io_error(errno, target);
    Fd next(::openat(dir.get(), name.c_str(), O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    walked /= name;
    if (!next.valid()) {
      if (errno != ELOOP && errno != ENOTDIR) return io_error(errno, target);
      std::error_code ec;
      const fs::path resolved = fs::canonical(walked, ec);
      if (ec || !lies_within(resolved, vault_real)) return io_error(ELOOP, target);
      next = Fd(::open(resolved.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
      if (!next.valid()) return io_error(errno, target);
      walked = resolved;
    }
    dir = std::move(next);
  }
  return dir;
}

// The form of the state files' temporary files, ".<name>.tmp-<8 hex digits>", so a leftover is recognisable.
std::string temporary_name(const std::string& name) { return "." + name + ".tmp-" + new_uuid_v4().substr(0, 8); }

Result<void> write_file(const fs::path& vault_real, const fs::path& relative, const StagedWrite& write,
                        WriteSpool* spool) {
  auto dir = open_parent(vault_real, relative, true, write.path);
  if (!dir) return std::move(dir).error();
  const std::string name = relative.filename().string();
  if (!write.spooled.empty()) {
    if (spool == nullptr) return io_error(EINVAL, write.path);
    return spool->place(write.spooled, dir->get(), name, write.path);
  }
  const std::string temp = temporary_name(name);
  Fd out(::openat(dir->get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!out.valid()) return io_error(errno, write.path);
  auto fail = [&](int err) {
    out.reset();
    ::unlinkat(dir->get(), temp.c_str(), 0);
    return io_error(err, write.path);
  };
  std::size_t done = 0;
  while (done < write.bytes.size()) {
    const ssize_t n = ::write(out.get(), write.bytes.data() + done, write.bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(out.get()) != 0) return fail(errno);
  out.reset();
  if (::renameat(dir->get(), temp.c_str(), dir->get(), name.c_str()) != 0) return fail(errno);
  return {};
}

void remove_file(const fs::path& vault_real, const fs::path& relative, const fs::path& target) {
  auto dir = open_parent(vault_real, relative, false, target);
  if (!dir) return;
  ::unlinkat(dir->get(), relative.filename().c_str(), 0);
}

}  // namespace

Result<void> apply_staged_changes(const fs::path& vault, const std::vector<StagedWrite>& writes,
                                  const std::vector<fs::path>& removals, WriteSpool* spool) {
  if (writes.empty() && removals.empty()) return {};
  std::error_code ec;
  const fs::path vault_real = fs::canonical(vault, ec);
  if (ec) return SyncError::io(ec, ec.message() + " (path: " + vault.string() + ")");
  for (const StagedWrite& write : writes) {
    const fs::path relative = write.path.lexically_relative(vault);
    if (relative.empty() || relative.filename().empty()) return io_error(EINVAL, write.path);
    if (auto done = write_file(vault_real, relative, write, spool); !done) return done;
  }
  for (const fs::path& removal : removals) {
    const fs::path relative = removal.lexically_relative(vault);
    if (relative.empty() || relative.filename().empty()) continue;
    remove_file(vault_real, relative, removal);
  }
  return {};
}

}  // namespace vault_sync
