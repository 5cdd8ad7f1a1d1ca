#include "sync/staged_changes.h"

#include <cerrno>
#include <system_error>

#include "local/vault_writer.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

SyncError invalid_target(const fs::path& path) {
  const std::error_code code(EINVAL, std::generic_category());
  return SyncError::io(code, code.message() + " (path: " + path.string() + ")");
}

}  // namespace

Result<void> apply_staged_changes(const fs::path& vault, const std::vector<StagedWrite>& writes,
                                  const std::vector<fs::path>& removals, WriteSpool* spool) {
  if (writes.empty() && removals.empty()) return {};
  auto writer = VaultWriter::open(vault);
  if (!writer) return std::move(writer).error();
  for (const StagedWrite& write : writes) {
    const fs::path relative = fs::path(write.path).lexically_relative(vault);
    if (relative.empty()) return invalid_target(write.path);
    if (write.spooled.empty()) {
      if (auto done = writer->write(relative, write.bytes); !done) return done;
      continue;
    }
    if (spool == nullptr) return invalid_target(write.path);
    auto target = writer->prepare(relative);
    if (!target) return std::move(target).error();
    if (auto placed = spool->place(write.spooled, *target, write.path); !placed) return placed;
  }
  for (const fs::path& removal : removals) {
    const fs::path relative = removal.lexically_relative(vault);
    if (!relative.empty()) writer->remove(relative);
  }
  return {};
}

}  // namespace vault_sync
