/*
 * Turns the three local state records into compact JSON and back, and keeps the hash cache's
 * bookkeeping. Reading runs from a whole-text entry point through a record reader, whose field
 * table stores values into a local record. Writing appends straight to a string, except that the
 * hash cache goes through a piece buffer so that a large cache can be handed on in parts. The
 * cache operations share three containers, and a mark set by `hash_cache_mark_unsettled` must
 * follow the insert it concerns, because inserting clears it.
 */
#include "records/state_records.h"

#include <limits>

#include "records/json_reader.h"
#include "records/json_writer.h"
#include "records/manifest.h"

namespace vault_sync {
namespace {

constexpr auto kU64Max = std::numeric_limits<std::uint64_t>::max();

CachedEntry read_cached_entry(json::JsonReader& reader) {
  CachedEntry e;
  // The order of this table is also the order of the array form: [3,"h2",4] gives second 3, hash
  // "h2" and size 4. The lambdas write into `e` by reference, so it must outlive the `read_struct`
  // call.
  const json::FieldReader fields[] = {
      {"mtime_secs", true, true, [&](json::JsonReader& r) { e.mtime_secs = r.read_unsigned(kU64Max, "u64"); }},
      {"hash", true, true, [&](json::JsonReader& r) { e.hash = r.read_string(); }},
      {"size", true, true, [&](json::JsonReader& r) { e.size = r.read_unsigned(kU64Max, "u64"); }},
  };
  json::read_struct(reader, "CachedEntry", fields);
  return e;
}

FileHashCache read_file_hash_cache(json::JsonReader& reader) {
  FileHashCache c;
  const json::FieldReader fields[] = {
      {"entries", true, true,
       [&](json::JsonReader& r) {
         c.entries.clear();
         // The right side of an assignment is evaluated first, so the entry is read in full before
         // its key is moved into the map. When a key comes twice, the later entry replaces the
         // earlier one.
         r.read_map([&](std::string key, json::JsonReader& v) { c.entries[std::move(key)] = read_cached_entry(v); });
       }},
  };
  json::read_struct(reader, "FileHashCache", fields);
  return c;
}

ChangeJournal read_change_journal(json::JsonReader& reader) {
  ChangeJournal j;
  const json::FieldReader fields[] = {
      {"changed", true, true,
       [&](json::JsonReader& r) {
         j.changed.clear();
         // Repeated paths are accepted and merge in the set: ["a","a","b"] leaves two.
         r.read_sequence([&](json::JsonReader& e) { j.changed.insert(e.read_string()); });
       }},
  };
  json::read_struct(reader, "ChangeJournal", fields);
  return j;
}

QueueEntry read_queue_entry(json::JsonReader& reader) {
  QueueEntry q;
  const json::FieldReader fields[] = {
      {"path", true, true, [&](json::JsonReader& r) { q.path = r.read_string(); }},
      {"content", true, true,
       [&](json::JsonReader& r) {
         q.content.clear();
         // The limit of 255 makes the narrowing to one byte lossless; 256 is refused instead of
         // wrapping to 0.
         r.read_sequence(
             [&](json::JsonReader& e) { q.content.push_back(static_cast<char>(e.read_unsigned(255, "u8"))); });
       }},
      {"enqueued_at", true, true, [&](json::JsonReader& r) { q.enqueued_at = json::utc_time_from_json(r); }},
  };
  json::read_struct(reader, "QueueEntry", fields);
  return q;
}

SessionQueue read_session_queue(json::JsonReader& reader) {
  SessionQueue s;
  const json::FieldReader fields[] = {
      {"entries", true, true,
       [&](json::JsonReader& r) {
         s.entries.clear();
         r.read_map([&](std::string key, json::JsonReader& v) { s.entries[std::move(key)] = read_queue_entry(v); });
       }},
  };
  json::read_struct(reader, "SessionQueue", fields);
  return s;
}

}  // namespace

std::optional<std::string> hash_cache_lookup(const FileHashCache& cache, const std::string& key,
                                             std::uint64_t mtime_secs, std::uint64_t size) {
  const auto it = cache.entries.find(key);
  // The second is tested for equality, not for being newer, so a file put back with an older time
  // misses too. With (10, 5) stored, asking for (9, 5) or (10, 6) finds nothing.
  if (it == cache.entries.end() || it->second.mtime_secs != mtime_secs || it->second.size != size)
    return std::nullopt;
  return it->second.hash;
}

void hash_cache_insert(FileHashCache& cache, const std::string& key, std::uint64_t mtime_secs, std::string hash,
                       std::uint64_t size) {
  // The key is appended even when it is already listed, so two inserts of "a" leave it there
  // twice.
  cache.touched.push_back(key);
  cache.unsettled.erase(key);
  cache.entries[key] = CachedEntry{mtime_secs, std::move(hash), size};
}

void hash_cache_remove(FileHashCache& cache, const std::string& key) {
  cache.entries.erase(key);
  cache.unsettled.erase(key);
}

void hash_cache_mark_unsettled(FileHashCache& cache, const std::string& key) {
  // Marking an absent key does nothing. Together with the erasures on insert and remove, this
  // keeps the marks from outliving their entries.
  if (cache.entries.contains(key)) cache.unsettled.insert(key);
}

void clear_touched_paths(FileHashCache& cache) { cache.touched.clear(); }

void write_file_hash_cache(const FileHashCache& cache, const TextPieces& emit) {
  PieceBuffer pieces(emit);
  // `out` refers to the buffer's own text, so what is appended here is what the buffer later hands
  // on.
  std::string& out = pieces.text();
  out += "{\"entries\":{";
  bool first = true;
  for (const auto& [key, e] : cache.entries) {
    // Skipping comes before the comma is written. If "a" is unsettled and "b" is not, the text
    // starts {"entries":{"b": with no stray comma.
    if (cache.unsettled.contains(key)) continue;
    if (!first) out += ',';
    first = false;
    json::append_key(out, key);
    out += "{\"mtime_secs\":";
    json::append_u64(out, e.mtime_secs);
    out += ",\"hash\":";
    json::append_string(out, e.hash);
    out += ",\"size\":";
    json::append_u64(out, e.size);
    out += '}';
    pieces.flush_if_full();
  }
  out += "}}";
  pieces.finish();
}

std::string serialize_file_hash_cache(const FileHashCache& cache) {
  return whole_text([&](const TextPieces& emit) { write_file_hash_cache(cache, emit); });
}

std::string serialize_change_journal(const ChangeJournal& journal) {
  std::string out = "{\"changed\":[";
  bool first = true;
  // The set has no fixed order, so equal journals may give different texts; compare the records,
  // not their JSON.
  for (const auto& path : journal.changed) {
    if (!first) out += ',';
    first = false;
    json::append_string(out, path);
  }
  out += "]}";
  return out;
}

std::string serialize_session_queue(const SessionQueue& queue) {
  std::string out = "{\"entries\":{";
  bool first = true;
  for (const auto& [key, e] : queue.entries) {
    if (!first) out += ',';
    first = false;
    json::append_key(out, key);
    out += "{\"path\":";
    json::append_string(out, e.path);
    out += ",\"content\":[";
    for (std::size_t i = 0; i < e.content.size(); ++i) {
      if (i) out += ',';
      // Where `char` is signed, byte 0xFF would widen to 18446744073709551615 without this cast,
      // and the reader would refuse it. With it, 255 is written.
      json::append_u64(out, static_cast<unsigned char>(e.content[i]));
    }
    out += "],\"enqueued_at\":";
    json::append_utc_time(out, e.enqueued_at);
    out += '}';
  }
  out += "}}";
  return out;
}

Result<FileHashCache, std::string> file_hash_cache_from_json(std::string_view text) {
  // `false` selects reading from text rather than the parsed-value mode, so failures carry their
  // line and column.
  return json::read_whole_text<FileHashCache>(text, false, read_file_hash_cache);
}

Result<ChangeJournal, std::string> change_journal_from_json(std::string_view text) {
  return json::read_whole_text<ChangeJournal>(text, false, read_change_journal);
}

Result<SessionQueue, std::string> session_queue_from_json(std::string_view text) {
  return json::read_whole_text<SessionQueue>(text, false, read_session_queue);
}

}  // namespace vault_sync
