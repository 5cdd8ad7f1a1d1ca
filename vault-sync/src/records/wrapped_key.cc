/*
 * Turns a WrappedKey into its JSON text and back, with one codec per field in each direction.
 * Neither way checks the ciphertext's length.
 */
#include "records/wrapped_key.h"

#include "records/byte_codecs.h"
#include "records/json_byte_fields.h"
#include "records/pretty_json.h"

namespace vault_sync {
namespace {

// The lambdas fill `k` by reference while read_struct runs, so `k` is complete only after that
// call.
WrappedKey read_wrapped_key(json::JsonReader& reader) {
  WrappedKey k;
  // The array form of the record takes its values in this order.
  const json::FieldReader fields[] = {
      {"argon2_salt", true, true, [&](json::JsonReader& r) { k.argon2_salt = json::read_hex_array<32>(r); }},
      {"nonce", true, true, [&](json::JsonReader& r) { k.nonce = json::read_hex_array<24>(r); }},
      {"ciphertext", true, true, [&](json::JsonReader& r) { k.ciphertext = json::read_base64_bytes(r); }},
  };
  json::read_struct(reader, "WrappedKey", fields);
  return k;
}

}  // namespace

std::string serialize_wrapped_key(const WrappedKey& key) {
  json::PrettyObjectWriter w;
  w.string_field("argon2_salt", hex_encode(key.argon2_salt));
  w.string_field("nonce", hex_encode(key.nonce));
  w.string_field("ciphertext", base64_encode(key.ciphertext));
  return w.finish();
}

Result<WrappedKey, std::string> wrapped_key_from_json(std::string_view text) {
  return json::read_whole_text<WrappedKey>(text, false, read_wrapped_key);
}

}  // namespace vault_sync
