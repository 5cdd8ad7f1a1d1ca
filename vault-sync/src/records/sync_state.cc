/*
 * Writes a sync state as compact JSON and reads it back. The writer appends field by field to a
 * PieceBuffer, which hands the text on in pieces; the reader gives read_struct a table with one
 * entry per field. The field order is the same on both sides.
 */
#include "records/sync_state.h"

#include "records/json_writer.h"

namespace vault_sync {
namespace {

SyncState read_sync_state(json::JsonReader& reader) {
  SyncState s;
  // The order of the entries is the element order of the array form. The first flag requires the
  // field in the object form, the second in the array form: last_sync_time may be absent from an
  // object but not from an array.
  const json::FieldReader fields[] = {
      {"device_id", true, true, [&](json::JsonReader& r) { s.device_id = r.read_string(); }},
      {"last_synced_manifest", true, true,
       [&](json::JsonReader& r) { s.last_synced_manifest = json::read_manifest(r); }},
      {"last_sync_time", false, true,
       [&](json::JsonReader& r) {
         if (r.read_null_if_present()) s.last_sync_time.reset();
         else s.last_sync_time = json::utc_time_from_json(r);
       }},
      {"shard_etags", false, false,
       [&](json::JsonReader& r) {
         s.shard_etags.clear();
         r.read_map([&](std::string key, json::JsonReader& v) { s.shard_etags[std::move(key)] = v.read_string(); });
       }},
  };
  json::read_struct(reader, "SyncState", fields);
  return s;
}

}  // namespace

void write_sync_state(const SyncState& s, const TextPieces& emit) {
  PieceBuffer out(emit);
  out.text() += '{';
  json::append_key(out.text(), "device_id");
  json::append_string(out.text(), s.device_id);
  out.text() += ',';
  json::append_key(out.text(), "last_synced_manifest");
  json::write_manifest(out, s.last_synced_manifest);
  out.text() += ',';
  json::append_key(out.text(), "last_sync_time");
  if (s.last_sync_time) json::append_utc_time(out.text(), *s.last_sync_time);
  else out.text() += "null";
  out.text() += ',';
  json::append_key(out.text(), "shard_etags");
  out.text() += '{';
  bool first = true;
  // The order is that of the hash map, so equal states can give different texts; compare the
  // values instead.
  for (const auto& [key, etag] : s.shard_etags) {
    if (!first) out.text() += ',';
    first = false;
    json::append_key(out.text(), key);
    json::append_string(out.text(), etag);
  }
  out.text() += "}}";
  // Hands on what is still buffered. Without it a state shorter than one piece would never reach
  // `emit`.
  out.finish();
}

std::string serialize_sync_state(const SyncState& s) {
  return whole_text([&](const TextPieces& emit) { write_sync_state(s, emit); });
}

Result<SyncState, std::string> sync_state_from_json(std::string_view text) {
  return json::read_whole_text<SyncState>(text, false, read_sync_state);
}

}  // namespace vault_sync
