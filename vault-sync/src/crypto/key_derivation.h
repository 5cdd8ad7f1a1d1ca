#pragma once
// Derivation of the wrapping key that seals the master key in `.velmora/sync.key`, from the user's passphrase.
// The parameters are fixed by the files already written: changing any of them makes every existing key file
// unreadable. Pure and thread-safe; one call takes 64 MiB and a noticeable fraction of a second.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "crypto/argon2id.h"
#include "crypto/secret_bytes.h"
#include "records/result.h"

namespace vault_sync {

inline constexpr std::size_t kArgon2SaltSize = 32;
inline constexpr Argon2idParams kWrappingKeyParams{.passes = 3, .memory_kib = 65536, .lanes = 4};

using WrappingKey = SecretBytes<32>;

// Argon2id of the passphrase's bytes exactly as given (no trimming or normalisation; empty allowed) and `salt`,
// with no secret and no associated data. Failure: SyncError::Crypto with libargon2's own text (for instance a
// passphrase longer than it accepts); nothing of the key is left behind.
Result<WrappingKey> derive_wrapping_key(std::string_view passphrase, std::span<const std::uint8_t, kArgon2SaltSize> salt);

}  // namespace vault_sync
