#include "sync/staged_changes.h"

#include <cerrno>
#include <optional>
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

// The write of `relative` failed with `error`: when a file stands where one of its folders goes, what to tell of it.
std::optional<SyncError> blocked_by_a_file(const VaultWriter& writer, const fs::path& relative, const SyncError& error) {
  if (error.kind() != SyncError::Io || error.io_code() != std::errc::not_a_directory) return std::nullopt;
  auto obstacle = writer.obstacle_to(relative);
  if (!obstacle || obstacle->kind != WriteObstacle::NotAFolder) return std::nullopt;
  return held_write_error(*obstacle);
}

}  // namespace

Result<UnappliedChanges> apply_staged_changes(const fs::path& vault, const std::vector<StagedWrite>& writes,
                                              const std::vector<StagedRemoval>& removals, WriteSpool* spool) {
  UnappliedChanges left;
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
      written = std::move(done).error();
    }
    if (!written) {
      auto blocked = blocked_by_a_file(*writer, relative, written.error());
      if (!blocked) return std::move(written).error();
      left.blocked.push_back({relative.generic_string(), std::move(*blocked)});
    } else if (!*written) {
      left.changed_since_scan.push_back(relative.generic_string());
    }
  }
  for (const StagedRemoval& removal : removals) {
    const fs::path relative = removal.path.lexically_relative(vault);
    if (relative.empty()) continue;
    if (!removal.expected) {
      writer->remove(relative);
    } else if (!writer->remove_if_unchanged(relative, *removal.expected)) {
      left.changed_since_scan.push_back(relative.generic_string());
    }
  }
  return left;
}

}  // namespace vault_sync
