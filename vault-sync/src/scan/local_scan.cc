#include "scan/local_scan.h"

#include <cstdio>
#include <optional>

#include "local/local_files.h"
#include "local/own_temporaries.h"
#include "local/vault_walk.h"
#include "paths/vault_paths.h"
#include "records/utf8.h"
#include "scan/content_hash.h"
#include "scan/sync_file_links.h"
#include "state/sync_files.h"

namespace vault_sync {
namespace {

static_assert(kMaxVaultPathDepth == 256 && kMaxVaultPathBytes == 4096, "the reasons name the bounds");

// This device's own files in `.velmora`, and anything below their names ("/" joined relative path).
bool is_internal(std::string_view relative) { return is_device_private_path(relative); }

bool is_temporary(std::string_view relative) { return is_own_temporary_path(relative); }

bool is_syncable_name(std::string_view relative) {
  return relative.find('\\') == std::string_view::npos && is_valid_utf8(relative);
}

std::uint64_t modification_second(UtcTime modified) {
  return modified.seconds < 0 ? 0 : static_cast<std::uint64_t>(modified.seconds);
}

}  // namespace

bool is_own_temporary_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (is_own_temporary_name(name)) return true;
  return slash != std::string_view::npos && path.substr(0, slash) == kAppFolder && is_earlier_temporary_name(name);
}

bool is_never_scanned(std::string_view path) { return is_device_private_path(path) || is_own_temporary_path(path); }

Result<LocalScan> scan_local_files(const std::filesystem::path& vault, FileHashCache& cache) {
  return scan_local_files(vault, cache, UtcTime::now);
}

Result<LocalScan> scan_local_files(const std::filesystem::path& vault, FileHashCache& cache,
                                   const std::function<UtcTime()>& now) {
  auto root = VaultRoot::open(vault, std::string(kAppFolder));
  if (!root) {
    if (root.error() == std::errc::no_such_file_or_directory) return LocalScan{};
    return SyncError::io(root.error(), root.error().message());
  }
  return scan_local_files(*root, cache, now);
}

Result<LocalScan> scan_local_files(const VaultRoot& vault, FileHashCache& cache, const std::function<UtcTime()>& now) {
  LocalScan out;
  // The files of the last scan, as the cache knows them: room for all of them at once, in the usual case.
  out.files.reserve(cache.entries.size());
  // Each file is looked at as the walk finds it, so a vault of many files never holds a list of every path beside
  // the scan's own entries.
  const auto scan_file = [&](const WalkedFile& file) {
    const std::string& relative = file.path;
    if (is_internal(relative)) return;
    const LocalFileMetadata metadata = metadata_of(file.status);
    if (is_temporary(relative)) {
      if (metadata.modified.seconds <= now().seconds - kTemporaryLeftoverAgeSeconds)
        out.leftover_temporaries.push_back(relative);
      return;
    }
    if (!is_syncable_name(relative)) {
      std::fprintf(stderr, "[scan] skipping a file whose name cannot be synced: %s\n",
                   to_valid_utf8(relative).c_str());
      return;
    }
    if (is_hard_link_to_sync_file(vault, relative, file.status)) {
      out.unreadable.push_back({relative, kHardLinkToAppFileReason});
      return;
    }
    // The clock is read before the file: a write that lands after the read but within the same second as the
    // modification time shown keeps size and second, so only a clock taken first can tell the hash may be stale.
    const UtcTime scanned_at = now();
    const std::uint64_t second = modification_second(metadata.modified);
    std::string hash;
    if (auto cached = hash_cache_lookup(cache, relative, second, metadata.size)) {
      hash = std::move(*cached);
    } else {
      // The very file examined, never one put under its name since.
      auto opened = VaultRoot::open_for_reading(file.fd, file.status);
      if (!opened) {
        out.unreadable.push_back({relative, opened.error().message()});
        return;
      }
      auto bytes = read_open_file(opened->get(), relative);
      if (!bytes.ok()) {
        out.unreadable.push_back({relative, bytes.error().io_code().message()});
        return;
      }
      hash = content_hash(bytes.value());
      hash_cache_insert(cache, relative, second, hash, metadata.size);
      if (scanned_at.seconds <= metadata.modified.seconds) hash_cache_mark_unsettled(cache, relative);
    }
    out.files.push_back({relative, std::move(hash), metadata.size, metadata.modified, metadata.identity});
  };
  const auto left_out = [&](LeftOut left) {
    if (is_internal(left.path) || is_temporary(left.path) || !is_syncable_name(left.path)) return;
    switch (left.why) {
      case LeftOut::Unreadable:
        out.unreadable.push_back({std::move(left.path), left.error.message()});
        break;
      case LeftOut::LeadsOutside:
        out.unreadable.push_back({std::move(left.path), kLinkOutsideVaultReason});
        break;
      case LeftOut::IntoAppFolder:
        out.unreadable.push_back({std::move(left.path), kLinkIntoAppFolderReason});
        break;
      case LeftOut::TooDeep:
        out.unsyncable.push_back({std::move(left.path), kTooDeepReason});
        break;
      case LeftOut::TooLong:
        out.unsyncable.push_back({std::move(left.path), kTooLongReason});
        break;
    }
  };
  auto walked = walk_vault(vault, scan_file, left_out);
  if (!walked) return SyncError::io(walked.error(), walked.error().message());
  return out;
}

}  // namespace vault_sync
