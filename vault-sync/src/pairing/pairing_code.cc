#include "pairing/pairing_code.h"

#include <sodium.h>

#include <array>
#include <cstdint>

#include "crypto/random.h"
#include "crypto/secret_bytes.h"

namespace vault_sync {

std::string generate_pairing_code() {
  static_assert(kPairingCodeAlphabet.size() == 32, "one random byte's low five bits pick a character uniformly");
  std::array<std::uint8_t, kPairingCodeLength> draws{};
  fill_random(draws);
  std::string code;
  code.reserve(kPairingCodeLength);
  for (const std::uint8_t draw : draws) code += kPairingCodeAlphabet[draw & 31u];
  secure_zero(draws.data(), draws.size());
  return code;
}

bool pairing_codes_equal(std::string_view presented, std::string_view code) {
  // The length is no secret (every code has six characters); the characters are compared in constant time.
  if (presented.size() != code.size()) return false;
  return code.empty() || sodium_memcmp(presented.data(), code.data(), code.size()) == 0;
}

}  // namespace vault_sync
