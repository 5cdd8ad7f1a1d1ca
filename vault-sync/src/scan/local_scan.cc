#include "scan/local_scan.h"

#include <cstdio>
#include <iterator>
#include <optional>

#include "local/local_files.h"
#include "paths/vault_paths.h"
#include "records/json_reader.h"
#include "records/utf8.h"
#include "scan/content_hash.h"
#include "state/sync_files.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

// This device's own files in `.velmora`.
bool is_internal(const fs::path& relative) {
  auto it = relative.begin();
  if (it == relative.end() || it->native() != kAppFolder) return false;
  if (++it == relative.end()) return false;
  const std::string& name = it->native();
  if (++it != relative.end()) return false;
  return is_device_private_name(name);
}

bool is_temporary(const fs::path& relative) { return is_own_temporary_name(relative.filename().native()); }

// The path relative to `root` when `path` lies under it (component by component), none otherwise.
std::optional<fs::path> relative_to(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (p == path.end() || *p != *r) return std::nullopt;
    ++p;
  }
  fs::path rest;
  for (; p != path.end(); ++p) rest /= *p;
  return rest;
}

bool is_syncable_name(const fs::path& relative) {
  const std::string& text = relative.native();
  return text.find('\\') == std::string::npos && is_valid_utf8(text);
}

std::uint64_t modification_second(UtcTime modified) {
  return modified.seconds < 0 ? 0 : static_cast<std::uint64_t>(modified.seconds);
}

std::string quoted(const fs::path& path) { return json::describe_string(to_valid_utf8(path.native())).substr(7); }

}  // namespace

Result<LocalScan> scan_local_files(const fs::path& vault, FileHashCache& cache) {
  return scan_local_files(vault, cache, UtcTime::now);
}

Result<LocalScan> scan_local_files(const fs::path& vault, FileHashCache& cache, const std::function<UtcTime()>& now) {
  LocalScan out;
  // The files of the last scan, as the cache knows them: room for all of them at once, in the usual case.
  out.files.reserve(cache.entries.size());
  // The first failure ends the scan; the walk goes on to its end without further look.
  std::optional<SyncError> failed;
  const auto relative_of = [&](const fs::path& path) -> Result<fs::path> {
    auto relative = relative_to(path, vault);
    if (!relative) return SyncError::manifest("path " + quoted(path) + " is not under vault root " + quoted(vault));
    return std::move(*relative);
  };
  // Each file is looked at as the walk finds it, so a vault of many files never holds a list of every path beside
  // the scan's own entries.
  const auto scan_file = [&](fs::path file) {
    if (failed) return;
    auto relative = relative_of(file);
    if (!relative) {
      failed = std::move(relative).error();
      return;
    }
    if (is_internal(*relative)) return;
    if (is_temporary(*relative)) {
      auto metadata = local_file_metadata(file);
      if (metadata.ok() && metadata->modified.seconds <= now().seconds - kTemporaryLeftoverAgeSeconds)
        out.leftover_temporaries.push_back(slash_form(*relative));
      return;
    }
    if (!is_syncable_name(*relative)) {
      std::fprintf(stderr, "[scan] skipping a file whose name cannot be synced: %s\n",
                   to_valid_utf8(relative->native()).c_str());
      return;
    }
    const std::string key = slash_form(*relative);
    // The clock is read before the file: a write that lands after the read but within the same second as the
    // modification time shown keeps size and second, so only a clock taken first can tell the hash may be stale.
    const UtcTime scanned_at = now();
    auto metadata = local_file_metadata(file);
    if (!metadata.ok()) {
      out.unreadable.push_back({key, metadata.error().io_code().message()});
      return;
    }
    const std::uint64_t second = modification_second(metadata->modified);
    std::string hash;
    if (auto cached = hash_cache_lookup(cache, key, second, metadata->size)) {
      hash = std::move(*cached);
    } else {
      auto bytes = read_local_file(file);
      if (!bytes.ok()) {
        out.unreadable.push_back({key, bytes.error().io_code().message()});
        return;
      }
      hash = content_hash(bytes.value());
      hash_cache_insert(cache, key, second, hash, metadata->size);
      if (scanned_at.seconds <= metadata->modified.seconds) hash_cache_mark_unsettled(cache, key);
    }
    out.files.push_back(
        {std::move(*relative).native(), std::move(hash), metadata->size, metadata->modified, metadata->identity});
  };
  auto listed = walk_local_files(vault, scan_file);
  if (!listed.ok()) return std::move(listed).error();
  if (failed) return std::move(*failed);
  // What the walk could not look into comes first, as the system's listing reported it.
  std::vector<UnreadablePath> unreadable;
  for (const UnreadableEntry& entry : listed->unreadable) {
    auto relative = relative_of(entry.path);
    if (!relative) return std::move(relative).error();
    if (is_internal(*relative) || is_temporary(*relative) || !is_syncable_name(*relative)) continue;
    unreadable.push_back(
        {slash_form(*relative), entry.leads_outside ? std::string(kLinkOutsideVaultReason) : entry.error.message()});
  }
  unreadable.insert(unreadable.end(), std::make_move_iterator(out.unreadable.begin()),
                    std::make_move_iterator(out.unreadable.end()));
  out.unreadable = std::move(unreadable);
  return out;
}

}  // namespace vault_sync
