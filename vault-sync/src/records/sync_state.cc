#include "records/sync_state.h"

#include "records/json_writer.h"

namespace vault_sync {
namespace {

SyncState read_sync_state(json::JsonReader& reader) {
  SyncState s;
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

std::string serialize_sync_state(const SyncState& s) {
  std::string out = "{";
  json::append_key(out, "device_id");
  json::append_string(out, s.device_id);
  out += ',';
  json::append_key(out, "last_synced_manifest");
  json::append_manifest(out, s.last_synced_manifest);
  out += ',';
  json::append_key(out, "last_sync_time");
  if (s.last_sync_time) json::append_utc_time(out, *s.last_sync_time);
  else out += "null";
  out += ',';
  json::append_key(out, "shard_etags");
  out += '{';
  bool first = true;
  for (const auto& [key, etag] : s.shard_etags) {
    if (!first) out += ',';
    first = false;
    json::append_key(out, key);
    json::append_string(out, etag);
  }
  out += "}}";
  return out;
}

Result<SyncState, std::string> sync_state_from_json(std::string_view text) {
  return json::read_whole_text<SyncState>(text, false, read_sync_state);
}

}  // namespace vault_sync
