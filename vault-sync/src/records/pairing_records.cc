/*
 * Writes and reads the payload that passes a vault's secrets to a joining device. Each writer
 * lists its members, a key with a function that appends the value, in the wanted order, and
 * append_object joins them; serialize does this for both key orders into one string reserved
 * beforehand. Reading goes through tables of field readers, the payload's table calling
 * pairing_r2_config_from_json for the nested object. The value functions build the same data as
 * nlohmann::json objects.
 */
#include "records/pairing_records.h"

#include <functional>

#include "records/json_writer.h"

namespace vault_sync {
namespace {

// Appends the members in the order given, each as "key":value, separated by commas, inside braces.
template <class Member, std::size_t N>
void append_object(std::string& out, const Member (&members)[N]) {
  out += '{';
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out += ',';
    json::append_key(out, members[i].key);
    members[i].append(out);
  }
  out += '}';
}

// Holds no text of its own: the key is a view and the function may refer to the payload, so a
// Member must not outlive either. Copying one into an array therefore copies no secret.
struct Member {
  std::string_view key;
  std::function<void(std::string&)> append;
};

// The value is captured by reference; a temporary passed here would be gone by the time append
// runs.
Member text_member(std::string_view key, const std::string& value) {
  return {key, [&value](std::string& out) { json::append_string(out, value); }};
}

void append_r2(std::string& out, const PairingR2Config& c, bool sorted) {
  if (sorted) {
    // Byte order, as nlohmann::json sorts its keys: accessKeyId comes before accountId because e
    // is less than o at the fourth letter after the shared "acc".
    const Member members[] = {text_member("accessKeyId", c.accessKeyId), text_member("accountId", c.accountId),
                              text_member("bucket", c.bucket), text_member("secretKey", c.secretKey)};
    append_object(out, members);
  } else {
    const Member members[] = {text_member("bucket", c.bucket), text_member("accountId", c.accountId),
                              text_member("accessKeyId", c.accessKeyId), text_member("secretKey", c.secretKey)};
    append_object(out, members);
  }
}

// Enough for any escaping of the texts (at most six bytes per byte) plus keys and numbers, so the text never
// moves while it grows.
std::size_t text_capacity(const PairingPayload& p) {
  return 6 * (p.masterKey.size() + p.vaultName.size() + p.r2.bucket.size() + p.r2.accountId.size() +
              p.r2.accessKeyId.size() + p.r2.secretKey.size()) +
         256;
}

std::string serialize(const PairingPayload& p, bool sorted) {
  const Member v{"v", [&p](std::string& out) { json::append_u64(out, p.v); }};
  const Member master_key = text_member("masterKey", p.masterKey);
  const Member r2{"r2", [&p, sorted](std::string& out) { append_r2(out, p.r2, sorted); }};
  const Member vault_name = text_member("vaultName", p.vaultName);
  const Member note_count{"noteCount", [&p](std::string& out) { json::append_u64(out, p.noteCount); }};
  const Member expires_at{"expiresAt", [&p](std::string& out) { json::append_i64(out, p.expiresAt); }};
  std::string out;
  // Must come before the first append, since a later move of the buffer would leave a partial copy
  // behind.
  out.reserve(text_capacity(p));
  if (sorted) {
    // This order is kept by hand and must stay sorted when a field is added; v comes before
    // vaultName as its prefix.
    const Member members[] = {expires_at, master_key, note_count, r2, v, vault_name};
    append_object(out, members);
  } else {
    const Member members[] = {v, master_key, r2, vault_name, note_count, expires_at};
    append_object(out, members);
  }
  return out;
}

PairingPayload read_payload(json::JsonReader& reader) {
  PairingPayload p;
  // The rows follow the order of the array form. Only form and range are checked: any v up to 255
  // is taken, and expiresAt is not compared with the clock.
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

std::string serialize_pairing_payload(const PairingPayload& p) { return serialize(p, false); }

std::string serialize_pairing_payload_sorted(const PairingPayload& p) { return serialize(p, true); }

nlohmann::json pairing_r2_config_to_value(const PairingR2Config& c) {
  // Each inner pair starts with a string, so nlohmann::json makes an object of the list and not an
  // array. The value owns copies of the texts.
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

// Only whitespace may follow the payload; other text after it makes the read fail.
Result<PairingPayload, std::string> pairing_payload_from_json(std::string_view bytes) {
  return json::read_whole_text<PairingPayload>(bytes, false, read_payload);
}

}  // namespace vault_sync
