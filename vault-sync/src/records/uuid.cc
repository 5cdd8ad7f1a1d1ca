#include "records/uuid.h"

#include <sodium.h>

#include <array>
#include <cstdint>

#include "records/byte_codecs.h"

namespace vault_sync {

std::string new_uuid_v4() {
  if (sodium_init() < 0) __builtin_trap();  // no usable random source: nothing safe can be made
  std::array<std::uint8_t, 16> b;
  randombytes_buf(b.data(), b.size());
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  const std::string hex = hex_encode(b);
  // Built at its exact length: every manifest entry keeps one.
  std::string text;
  text.reserve(36);
  std::size_t at = 0;
  for (const std::size_t group : {8u, 4u, 4u, 4u, 12u}) {
    if (at > 0) text += '-';
    text.append(hex, at, group);
    at += group;
  }
  return text;
}

}  // namespace vault_sync
