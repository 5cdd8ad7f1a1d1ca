#pragma once
// The vault's master key sealed under the passphrase, as kept in `.velmora/sync.key`. The record only carries the
// bytes; sealing and opening belong to the crypto side. Plain value; the functions are safe on any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/result.h"

namespace vault_sync {

struct WrappedKey {
  std::array<std::uint8_t, 32> argon2_salt{};
  std::array<std::uint8_t, 24> nonce{};
  std::vector<std::uint8_t> ciphertext;  // any length here; a wrapped master key holds 48 bytes

  friend bool operator==(const WrappedKey&, const WrappedKey&) = default;
};

// The pretty text of `sync.key`: five lines, salt and nonce in lower-case hex, ciphertext in padded base64.
std::string serialize_wrapped_key(const WrappedKey& key);

// Reads the whole text of `sync.key` (object or array form). Hex is read in either case; the base64 is strict.
// Failure: the reader's message followed by " at line L column C" (e.g. "wrong length for fixed array at …").
Result<WrappedKey, std::string> wrapped_key_from_json(std::string_view text);

}  // namespace vault_sync
