/*
 * Decodes the next JSON string as base64; a decode error is thrown through the reader, so the
 * value is taken only on success.
 */
#include "records/json_byte_fields.h"

namespace vault_sync::json {

std::vector<std::uint8_t> read_base64_bytes(JsonReader& reader) {
  const std::string text = reader.read_string("base64 string");
  auto bytes = base64_decode(text);
  if (!bytes.ok()) reader.fail(bytes.error());
  return std::move(bytes).value();
}

}  // namespace vault_sync::json
