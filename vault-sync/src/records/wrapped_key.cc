#include "records/wrapped_key.h"

#include <algorithm>

#include "records/byte_codecs.h"
#include "records/json_reader.h"
#include "records/pretty_json.h"

namespace vault_sync {
namespace {

template <std::size_t N>
void read_hex_array(json::JsonReader& r, std::array<std::uint8_t, N>& out) {
  const std::string text = r.read_string("a string");
  auto bytes = hex_decode_fixed(text, N);
  if (!bytes.ok()) r.fail(bytes.error());
  std::copy(bytes->begin(), bytes->end(), out.begin());
}

std::vector<std::uint8_t> read_base64_bytes(json::JsonReader& r) {
  const std::string text = r.read_string("base64 string");
  auto bytes = base64_decode(text);
  if (!bytes.ok()) r.fail(bytes.error());
  return std::move(bytes).value();
}

WrappedKey read_wrapped_key(json::JsonReader& reader) {
  WrappedKey k;
  const json::FieldReader fields[] = {
      {"argon2_salt", true, true, [&](json::JsonReader& r) { read_hex_array(r, k.argon2_salt); }},
      {"nonce", true, true, [&](json::JsonReader& r) { read_hex_array(r, k.nonce); }},
      {"ciphertext", true, true, [&](json::JsonReader& r) { k.ciphertext = read_base64_bytes(r); }},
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
