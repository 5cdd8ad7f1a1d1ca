#pragma once
// Byte fields inside records read by the strict JSON reader: fixed-size bytes as hexadecimal text, variable
// bytes as strict base64 text. A failure is raised through the reader, so it carries the reader's position.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "records/byte_codecs.h"
#include "records/json_reader.h"

namespace vault_sync::json {

// The next value as exactly N bytes of hexadecimal text (either case). Failures: "invalid type: …, expected a
// string", "Odd number of digits", "Invalid character 'c' at position n", "wrong length for fixed array".
template <std::size_t N>
std::array<std::uint8_t, N> read_hex_array(JsonReader& reader) {
  const std::string text = reader.read_string("a string");
  auto bytes = hex_decode_fixed(text, N);
  if (!bytes.ok()) reader.fail(bytes.error());
  std::array<std::uint8_t, N> out{};
  std::copy(bytes->begin(), bytes->end(), out.begin());
  return out;
}

// The next value as standard padded base64 text, read strictly. Failures: "invalid type: …, expected base64
// string" and the codec's messages.
std::vector<std::uint8_t> read_base64_bytes(JsonReader& reader);

}  // namespace vault_sync::json
