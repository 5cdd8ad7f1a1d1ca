/*
 * Loads and saves the state records of a vault as text files. A load reads the whole text and
 * hands it to the record's parser, and a parse failure comes back as an error instead of a default
 * record. The loads differ on read errors: the device id, sync state and session queue report
 * them, while the hash cache and the journal start empty. The device id is plain text rather than
 * JSON, and loading it can also write it. Saves go through write_file_below_atomic.
 */
#include "state/state_files.h"

#include "local/local_files.h"
#include "records/utf8.h"
#include "records/uuid.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

// Reads a file that must be probed first: none when it is missing.
Result<std::optional<std::string>> read_probed(const fs::path& path) {
  auto exists = local_path_exists(path);
  if (!exists.ok()) return std::move(exists).error();
  // An empty optional means that the file is absent; a present but empty file gives an empty
  // string, which the device id has to tell apart.
  if (!exists.value()) return std::optional<std::string>{};
  auto bytes = read_local_file(path);
  if (!bytes.ok()) return std::move(bytes).error();
  return std::optional<std::string>(std::move(bytes).value());
}

// Moves the parsed record out: a sync state holds a whole manifest, too large to copy at many files.
template <class T>
Result<T> parse_state(Result<T, std::string> parsed) {
  // The parsers fail with a bare string, which becomes a SyncError here so that callers meet one
  // error type.
  if (!parsed.ok()) return SyncError::json(parsed.error());
  return std::move(parsed).value();
}

}  // namespace

Result<std::string> load_or_create_device_id(const fs::path& vault) {
  const fs::path path = vault / kDeviceIdFile;
  auto bytes = read_probed(path);
  if (!bytes.ok()) return std::move(bytes).error();
  if (bytes->has_value()) {
    const std::string& text = **bytes;
    // The encoding is checked before the trim, which has to recognise Unicode white space in the
    // bytes.
    if (auto problem = describe_utf8_error(text)) return SyncError::manifest("invalid device-id encoding: " + *problem);
    return std::string(trim_unicode_space(text));
  }
  std::string id = new_uuid_v4();
  // A new id is returned only once it is on file; handing it out after a failed write would give
  // the next call a different one.
  if (auto written = write_file_below_atomic(vault, kDeviceIdFile, id); !written.ok()) return std::move(written).error();
  return id;
}

Result<SyncState> load_sync_state(const fs::path& vault) {
  auto bytes = read_probed(vault / kSyncStateFile);
  if (!bytes.ok()) return std::move(bytes).error();
  // The order of the tests matters, since the inner string may be looked at only when the optional
  // holds one.
  if (!bytes->has_value() || (*bytes)->empty()) return SyncState{};
  return parse_state(sync_state_from_json(**bytes));
}

Result<void> save_sync_state(const fs::path& vault, const SyncState& state) {
  return write_file_below_atomic(vault, kSyncStateFile,
                                 [&](const TextPieces& emit) { write_sync_state(state, emit); });
}

Result<FileHashCache> load_hash_cache(const fs::path& vault) {
  auto bytes = read_local_file(vault / kHashCacheFile);
  if (!bytes.ok() || bytes->empty()) return FileHashCache{};
  return parse_state(file_hash_cache_from_json(bytes.value()));
}

Result<void> save_hash_cache(const FileHashCache& cache, const fs::path& vault) {
  return write_file_below_atomic(vault, kHashCacheFile,
                                 [&](const TextPieces& emit) { write_file_hash_cache(cache, emit); });
}

Result<ChangeJournal> load_change_journal(const fs::path& vault) {
  auto bytes = read_local_file(vault / kChangeJournalFile);
  if (!bytes.ok() || bytes->empty()) return ChangeJournal{};
  return parse_state(change_journal_from_json(bytes.value()));
}

Result<void> save_change_journal(const ChangeJournal& journal, const fs::path& vault) {
  return write_file_below_atomic(vault, kChangeJournalFile, serialize_change_journal(journal));
}

Result<SessionQueue> load_session_queue(const fs::path& vault) {
  auto bytes = read_local_file(vault / kSessionQueueFile);
  if (!bytes.ok()) {
    // Only not-found counts as an empty queue. Taking another read error for one could let a later
    // save replace entries that are still waiting.
    if (bytes.error().is_io_not_found()) return SessionQueue{};
    return std::move(bytes).error();
  }
  if (bytes->empty()) return SessionQueue{};
  return parse_state(session_queue_from_json(bytes.value()));
}

Result<void> save_session_queue(const SessionQueue& queue, const fs::path& vault) {
  return write_file_below_atomic(vault, kSessionQueueFile, serialize_session_queue(queue));
}

}  // namespace vault_sync
