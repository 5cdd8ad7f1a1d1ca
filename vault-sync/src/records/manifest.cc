/*
 * Writes zones, entries and whole manifests as compact JSON and reads them back. The writers
 * append to a caller's string in a fixed field order; a whole manifest goes through a PieceBuffer,
 * so append_manifest and a caller that wants the text in pieces share one loop. The readers pull
 * values from a JsonReader, with read_struct working through a table of field readers, and leave
 * through the reader's fail functions; manifest_from_json hands the outcome back as a Result.
 */
#include "records/manifest.h"

#include <limits>

#include "records/json_writer.h"
#include "records/quoted_text.h"

namespace vault_sync {
namespace json {

void append_zone(std::string& out, Zone zone) {
  append_string(out, zone == Zone::AppendOnly ? "AppendOnly" : "Mutable");
}

void append_utc_time(std::string& out, UtcTime time) { append_string(out, format_utc_time(time)); }

void append_manifest_entry(std::string& out, const ManifestEntry& e) {
  out += '{';
  append_key(out, "path");
  append_string(out, e.path);
  out += ',';
  append_key(out, "zone");
  append_zone(out, e.zone);
  out += ',';
  append_key(out, "content_hash");
  append_string(out, e.content_hash);
  out += ',';
  append_key(out, "modified");
  append_utc_time(out, e.modified);
  out += ',';
  append_key(out, "device_id");
  append_string(out, e.device_id);
  out += ',';
  append_key(out, "version");
  append_u64(out, e.version);
  out += '}';
}

void append_manifest(std::string& out, const Manifest& m) {
  // Room for the whole text at once, so that a large manifest's text is not copied while it grows: each entry's
  // texts and more than its fixed part (names, quotes, zone, time and version take under 140 bytes).
  std::size_t room = 16;
  // With a 30-character time and a ten-digit version, the fixed part of an entry and its key comes
  // to 133 bytes, so 160 leaves some slack. Escapes are not counted: texts with many of them can
  // outgrow the room, and the string then grows as usual.
  for (const auto& [key, entry] : m.files)
    room += key.size() + entry.path.size() + entry.content_hash.size() + entry.device_id.size() + 160;
  out.reserve(out.size() + room);
  const TextPieces append = [&](std::string_view piece) { out += piece; };
  PieceBuffer pieces(append);
  write_manifest(pieces, m);
  // write_manifest does not finish the buffer itself, so whoever creates the buffer must.
  pieces.finish();
}

void write_manifest(PieceBuffer& out, const Manifest& m) {
  out.text() += "{\"files\":{";
  bool first = true;
  // The map has no fixed order, so two equal manifests can give different texts; compare the
  // values, not the texts.
  for (const auto& [key, entry] : m.files) {
    if (!first) out.text() += ',';
    first = false;
    append_key(out.text(), key);
    append_manifest_entry(out.text(), entry);
    out.flush_if_full();
  }
  out.text() += "}}";
}

Zone zone_from_json(JsonReader& r) {
  // There is no return after fail(): the lambda relies on fail() never coming back.
  const auto variant = [&](const std::string& name) {
    if (name == "AppendOnly") return Zone::AppendOnly;
    if (name == "Mutable") return Zone::Mutable;
    r.fail("unknown variant `" + quoted_value(name) + "`, expected `AppendOnly` or `Mutable`");
  };
  const auto c = r.peek_token();
  if (!c) r.fail("EOF while parsing a value");
  if (*c == '"') return variant(r.read_string());
  if (*c != '{') r.fail_at_next("expected value");
  // The externally tagged form: an object whose one member names the variant and holds null.
  r.begin_object("enum Zone");
  const auto key = r.next_key();
  if (!key) r.fail_at_next("expected value");
  const Zone zone = variant(*key);
  if (!r.read_null_if_present()) r.fail_invalid_type("unit");
  // Exactly one member is allowed: in {"Mutable":null,"x":1} the token here is a comma, not the
  // closing brace, and the read fails.
  const auto close = r.peek_token();
  if (!close) r.fail("EOF while parsing an object");
  if (*close != '}') r.fail_at_next("expected value");
  r.end_object();
  return zone;
}

UtcTime utc_time_from_json(JsonReader& r) {
  const std::string text = r.read_string("an RFC 3339 formatted date and time string");
  auto time = parse_utc_time(text);
  if (!time.ok()) r.fail(time.error());
  return time.value();
}

ManifestEntry manifest_entry_from_json(JsonReader& reader) {
  ManifestEntry e;
  // The order of this table is also the order of the array form, so moving a row changes which
  // arrays can be read.
  const FieldReader fields[] = {
      {"path", true, true, [&](JsonReader& r) { e.path = r.read_string(); }},
      {"zone", true, true, [&](JsonReader& r) { e.zone = zone_from_json(r); }},
      {"content_hash", true, true, [&](JsonReader& r) { e.content_hash = r.read_string(); }},
      {"modified", true, true, [&](JsonReader& r) { e.modified = utc_time_from_json(r); }},
      {"device_id", true, true, [&](JsonReader& r) { e.device_id = r.read_string(); }},
      {"version", true, true,
       [&](JsonReader& r) {
         // The limit is applied before the cast, so the cast loses nothing: 4294967296 fails and
         // does not become 0.
         e.version = static_cast<std::uint32_t>(r.read_unsigned(std::numeric_limits<std::uint32_t>::max(), "u32"));
       }},
  };
  read_struct(reader, "ManifestEntry", fields);
  return e;
}

Manifest read_manifest(JsonReader& reader) {
  Manifest m;
  const FieldReader fields[] = {
      {"files", true, true,
       [&](JsonReader& r) {
         m.files.clear();
         // The right side of the assignment is evaluated first, so the entry is read in full
         // before the key is moved into the map, and a failed read adds no entry.
         r.read_map([&](std::string key, JsonReader& v) { m.files[std::move(key)] = manifest_entry_from_json(v); });
       }},
  };
  read_struct(reader, "Manifest", fields);
  return m;
}

}  // namespace json

std::string serialize_zone(Zone zone) {
  std::string out;
  json::append_zone(out, zone);
  return out;
}

std::string serialize_manifest_entry(const ManifestEntry& entry) {
  std::string out;
  json::append_manifest_entry(out, entry);
  return out;
}

std::string serialize_manifest(const Manifest& manifest) {
  std::string out;
  json::append_manifest(out, manifest);
  return out;
}

Result<Manifest, std::string> manifest_from_json(std::string_view bytes) {
  return json::read_whole_text<Manifest>(bytes, false, json::read_manifest);
}

}  // namespace vault_sync
