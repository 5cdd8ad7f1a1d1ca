#pragma once
// The records of three local state files that never leave this device: the hash cache, the change journal and
// the session queue. Their JSON is compact, keys in field order; readers follow the same strict rules as the
// manifest's (object or array form, every field required). Plain values; functions safe on any thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "records/result.h"
#include "records/text_pieces.h"
#include "records/utc_time.h"

namespace vault_sync {

struct CachedEntry {
  std::uint64_t mtime_secs = 0;  // modification second when hashed
  std::string hash;              // "sha256:" + 64 lower-case hex digits
  std::uint64_t size = 0;        // length when hashed

  friend bool operator==(const CachedEntry&, const CachedEntry&) = default;
};

struct FileHashCache {
  // Key: the file's vault-relative path in slash form.
  std::unordered_map<std::string, CachedEntry> entries;
  // Keys inserted since the list was last cleared, in insertion order; never saved, empty after loading.
  std::vector<std::string> touched;
  // Keys whose file was hashed within the second it was last modified: a rewrite later in that second would
  // keep the same second and perhaps the same size, so these entries are used in memory but never saved, and
  // the next scan hashes the file again. Never saved; empty after loading.
  std::unordered_set<std::string> unsettled;
};

struct ChangeJournal {
  std::unordered_set<std::string> changed;  // vault-relative paths in slash form

  friend bool operator==(const ChangeJournal&, const ChangeJournal&) = default;
};

struct QueueEntry {
  std::string path;     // vault-relative path to write
  std::string content;  // the whole file
  UtcTime enqueued_at;

  friend bool operator==(const QueueEntry&, const QueueEntry&) = default;
};

struct SessionQueue {
  // The key only identifies the entry; the file written is the entry's own `path`.
  std::map<std::string, QueueEntry> entries;

  friend bool operator==(const SessionQueue&, const SessionQueue&) = default;
};

// The entry's hash when its stored modification second and size both equal the given ones; none otherwise (a
// stale entry stays in place).
std::optional<std::string> hash_cache_lookup(const FileHashCache& cache, const std::string& key,
                                             std::uint64_t mtime_secs, std::uint64_t size);
// Appends `key` to the touched list and stores the entry, replacing any earlier one (and its unsettled mark).
void hash_cache_insert(FileHashCache& cache, const std::string& key, std::uint64_t mtime_secs, std::string hash,
                       std::uint64_t size);
// Drops the entry under `key` (and its unsettled mark), if any; the touched list is unchanged.
void hash_cache_remove(FileHashCache& cache, const std::string& key);
void clear_touched_paths(FileHashCache& cache);

// Marks the entry under `key` as one that must not be saved.
void hash_cache_mark_unsettled(FileHashCache& cache, const std::string& key);

// Compact JSON. The hash cache writes only its entries, leaving out the unsettled ones. `content` is an array of byte values.
std::string serialize_file_hash_cache(const FileHashCache& cache);
// The hash cache's text handed on in pieces.
void write_file_hash_cache(const FileHashCache& cache, const TextPieces& emit);
std::string serialize_change_journal(const ChangeJournal& journal);
std::string serialize_session_queue(const SessionQueue& queue);

// Whole-text readers. Failure: the reader's message followed by " at line L column C".
Result<FileHashCache, std::string> file_hash_cache_from_json(std::string_view text);
Result<ChangeJournal, std::string> change_journal_from_json(std::string_view text);
Result<SessionQueue, std::string> session_queue_from_json(std::string_view text);

}  // namespace vault_sync
