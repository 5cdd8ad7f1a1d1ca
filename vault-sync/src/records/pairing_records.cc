#include "records/pairing_records.h"

#include "records/json_writer.h"

namespace vault_sync {
namespace {

void append_r2(std::string& out, const PairingR2Config& c) {
  out += '{';
  json::append_key(out, "bucket");
  json::append_string(out, c.bucket);
  out += ',';
  json::append_key(out, "accountId");
  json::append_string(out, c.accountId);
  out += ',';
  json::append_key(out, "accessKeyId");
  json::append_string(out, c.accessKeyId);
  out += ',';
  json::append_key(out, "secretKey");
  json::append_string(out, c.secretKey);
  out += '}';
}

PairingPayload read_payload(json::JsonReader& reader) {
  PairingPayload p;
  const json::FieldReader fields[] = {
      {"v", true, true, [&](json::JsonReader& r) { p.v = static_cast<std::uint8_t>(r.read_unsigned(255, "u8")); }},
      {"masterKey", true, true, [&](json::JsonReader& r) { p.masterKey = r.read_string(); }},
      {"r2", true, true, [&](json::JsonReader& r) { p.r2 = pairing_r2_config_from_json(r); }},
      {"vaultName", true, true, [&](json::JsonReader& r) { p.vaultName = r.read_string(); }},
      {"noteCount", true, true, [&](json::JsonReader& r) { p.noteCount = r.read_unsigned(UINT64_MAX, "u64"); }},
      {"expiresAt", true, true, [&](json::JsonReader& r) { p.expiresAt = r.read_i64(); }},
  };
  json::read_struct(reader, "PairingPayload", fields);
  return p;
}

}  // namespace

PairingR2Config pairing_r2_config_from_json(json::JsonReader& reader) {
  PairingR2Config c;
  const json::FieldReader fields[] = {
      {"bucket", true, true, [&](json::JsonReader& r) { c.bucket = r.read_string(); }},
      {"accountId", true, true, [&](json::JsonReader& r) { c.accountId = r.read_string(); }},
      {"accessKeyId", true, true, [&](json::JsonReader& r) { c.accessKeyId = r.read_string(); }},
      {"secretKey", true, true, [&](json::JsonReader& r) { c.secretKey = r.read_string(); }},
  };
  json::read_struct(reader, "PairingR2Config", fields);
  return c;
}

std::string serialize_pairing_payload(const PairingPayload& p) {
  std::string out = "{";
  json::append_key(out, "v");
  json::append_u64(out, p.v);
  out += ',';
  json::append_key(out, "masterKey");
  json::append_string(out, p.masterKey);
  out += ',';
  json::append_key(out, "r2");
  append_r2(out, p.r2);
  out += ',';
  json::append_key(out, "vaultName");
  json::append_string(out, p.vaultName);
  out += ',';
  json::append_key(out, "noteCount");
  json::append_u64(out, p.noteCount);
  out += ',';
  json::append_key(out, "expiresAt");
  json::append_i64(out, p.expiresAt);
  out += '}';
  return out;
}

nlohmann::json pairing_r2_config_to_value(const PairingR2Config& c) {
  return {{"bucket", c.bucket}, {"accountId", c.accountId}, {"accessKeyId", c.accessKeyId}, {"secretKey", c.secretKey}};
}

nlohmann::json pairing_payload_to_value(const PairingPayload& p) {
  return {{"v", p.v},
          {"masterKey", p.masterKey},
          {"r2", pairing_r2_config_to_value(p.r2)},
          {"vaultName", p.vaultName},
          {"noteCount", p.noteCount},
          {"expiresAt", p.expiresAt}};
}

Result<PairingPayload, std::string> pairing_payload_from_json(std::string_view bytes) {
  return json::read_whole_text<PairingPayload>(bytes, false, read_payload);
}

}  // namespace vault_sync
