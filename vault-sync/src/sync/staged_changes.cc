#include "sync/staged_changes.h"

#include <cerrno>
#include <system_error>

#include "sync/vault_writer.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

SyncError invalid_target(const fs::path& path) {
  const std::error_code code(EINVAL, std::generic_category());
  return SyncError::io(code, code.message() + " (path: " + path.string() + ")");
}

// Places the spooled content of `write` at `relative`. True when placed; false when the file there is no longer
// as expected (a file expected in a folder that is gone went with it: no folder is made for it).
Result<bool> place_spooled(const VaultWriter& writer, WriteSpool& spool, const fs::path& relative,
                           const StagedWrite& write) {
  const bool existing = write.expected && write.expected->present;
  auto target = writer.prepare(relative, !existing, write.mode_if_new);
  if (!target) {
    if (existing && target.error().is_io_not_found()) return false;
    return std::move(target).error();
  }
  return spool.place(write.spooled, *target, write.path, write.expected ? &*write.expected : nullptr,
                     write.spooled_mode);
}

}  // namespace

Result<std::vector<std::string>> apply_staged_changes(const fs::path& vault, const std::vector<StagedWrite>& writes,
                                                      const std::vector<StagedRemoval>& removals, WriteSpool* spool) {
  std::vector<std::string> left;
  if (writes.empty() && removals.empty()) return left;
  auto writer = VaultWriter::open(vault);
  if (!writer) return std::move(writer).error();
  for (const StagedWrite& write : writes) {
    const fs::path relative = fs::path(write.path).lexically_relative(vault);
    if (relative.empty()) return invalid_target(write.path);
    Result<bool> written = true;
    if (!write.spooled.empty()) {
      if (spool == nullptr) return invalid_target(write.path);
      written = place_spooled(*writer, *spool, relative, write);
    } else if (write.expected) {
      written = writer->write_if_unchanged(relative, write.bytes, *write.expected, write.mode_if_new);
    } else if (auto done = writer->write(relative, write.bytes); !done) {
      return std::move(done).error();
    }
    if (!written) return std::move(written).error();
    if (!*written) left.push_back(relative.generic_string());
  }
  for (const StagedRemoval& removal : removals) {
    const fs::path relative = removal.path.lexically_relative(vault);
    if (relative.empty()) continue;
    if (!removal.expected) {
      writer->remove(relative);
    } else if (!writer->remove_if_unchanged(relative, *removal.expected)) {
      left.push_back(relative.generic_string());
    }
  }
  return left;
}

}  // namespace vault_sync
