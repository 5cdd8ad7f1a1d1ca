#include "sync/staged_changes.h"

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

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

// The removals that clear a staged write's way, and the folders they empty.
struct ClearedWays {
  std::vector<std::size_t> removals;  // indexes into the staged removals, in staging order
  std::vector<fs::path> folders;      // written paths (vault-relative) that the removals empty
};

// The removals that clear a staged write's way: a file where a written file's folder goes, or a file inside a
// folder where a written file goes (as when a peer turned a synced folder into a file, or back). They go before the
// writes, and a folder they leave holding nothing goes with them; cut short between, nothing is lost, since the
// bucket holds what is written.
ClearedWays removals_in_the_way(const fs::path& vault, const std::vector<StagedWrite>& writes,
                                const std::vector<StagedRemoval>& removals) {
  ClearedWays cleared;
  if (writes.empty() || removals.empty()) return cleared;
  std::unordered_set<std::string> written, folders_of_written;
  for (const StagedWrite& write : writes) {
    const std::string relative = fs::path(write.path).lexically_relative(vault).generic_string();
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
      folders_of_written.insert(relative.substr(0, slash));
    written.insert(relative);
  }
  std::unordered_set<std::string> emptied;
  for (std::size_t i = 0; i < removals.size(); ++i) {
    const std::string relative = removals[i].path.lexically_relative(vault).generic_string();
    bool in_the_way = folders_of_written.contains(relative);
    for (std::size_t slash = relative.find('/'); !in_the_way && slash != std::string::npos;
         slash = relative.find('/', slash + 1)) {
      std::string folder = relative.substr(0, slash);
      if (!written.contains(folder)) continue;
      in_the_way = true;
      if (emptied.insert(folder).second) cleared.folders.emplace_back(std::move(folder));
    }
    if (in_the_way) cleared.removals.push_back(i);
  }
  return cleared;
}

// Removes the staged `removal`; a file no longer as the scan found it is left and told in `left`.
void apply_removal(const VaultWriter& writer, const fs::path& vault, const StagedRemoval& removal,
                   UnappliedChanges& left) {
  const fs::path relative = removal.path.lexically_relative(vault);
  if (relative.empty()) return;
  if (!removal.expected) {
    writer.remove(relative);
  } else if (!writer.remove_if_unchanged(relative, *removal.expected)) {
    left.changed_since_scan.push_back(relative.generic_string());
  }
}

}  // namespace

Result<UnappliedChanges> apply_staged_changes(const fs::path& vault, const std::vector<StagedWrite>& writes,
                                              const std::vector<StagedRemoval>& removals, WriteSpool* spool) {
  UnappliedChanges left;
  if (writes.empty() && removals.empty()) return left;
  auto writer = VaultWriter::open(vault);
  if (!writer) return std::move(writer).error();
  const ClearedWays cleared = removals_in_the_way(vault, writes, removals);
  const std::vector<std::size_t>& first = cleared.removals;
  for (std::size_t i : first) apply_removal(*writer, vault, removals[i], left);
  for (const fs::path& folder : cleared.folders) writer->remove_empty_folder(folder);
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
  for (std::size_t i = 0, next_first = 0; i < removals.size(); ++i) {
    if (next_first < first.size() && first[next_first] == i) {
      ++next_first;
      continue;
    }
    apply_removal(*writer, vault, removals[i], left);
  }
  return left;
}

}  // namespace vault_sync
