#pragma once
// The manifest: the shared list of vault files that every device reads and writes. Its compact JSON text is the
// plaintext of each manifest shard in the bucket and sits inside `.velmora/sync-state.json`, so it is a wire
// format between devices: the writers are exact and the readers accept at least what they write. Plain values;
// the functions keep no state and are safe on any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "records/json_reader.h"
#include "records/result.h"
#include "records/text_pieces.h"
#include "records/utc_time.h"

namespace vault_sync {

enum class Zone { AppendOnly = 0, Mutable = 1 };

struct ManifestEntry {
  std::string path;          // vault-relative, "/" separators
  Zone zone = Zone::Mutable;
  std::string content_hash;  // "sha256:" + 64 lower-case hex digits
  UtcTime modified;
  std::string device_id;
  std::uint32_t version = 0;

  friend bool operator==(const ManifestEntry&, const ManifestEntry&) = default;
};

struct Manifest {
  // Map key: an opaque entry id (a random UUID for entries this program makes; older writers used other texts).
  std::unordered_map<std::string, ManifestEntry> files;

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

// "AppendOnly" or "Mutable" as a JSON string.
std::string serialize_zone(Zone zone);
// {"path":…,"zone":…,"content_hash":…,"modified":…,"device_id":…,"version":…}
std::string serialize_manifest_entry(const ManifestEntry& entry);
// {"files":{key:entry,…}} with the members in the map's iteration order.
std::string serialize_manifest(const Manifest& manifest);

// Reads a whole text holding one manifest (object or array form; a key twice in `files` keeps the later entry).
// Failure: the reader's message followed by " at line L column C"; callers make it SyncError::Json.
Result<Manifest, std::string> manifest_from_json(std::string_view bytes);

// Appending writers and value readers for records that hold a manifest.
namespace json {
void append_zone(std::string& out, Zone zone);
void append_utc_time(std::string& out, UtcTime time);
void append_manifest_entry(std::string& out, const ManifestEntry& entry);
void append_manifest(std::string& out, const Manifest& manifest);
// The same text as `append_manifest`, handed on in pieces as it grows.
void write_manifest(PieceBuffer& out, const Manifest& manifest);
Zone zone_from_json(JsonReader& reader);
UtcTime utc_time_from_json(JsonReader& reader);
ManifestEntry manifest_entry_from_json(JsonReader& reader);
Manifest read_manifest(JsonReader& reader);
}  // namespace json

}  // namespace vault_sync
