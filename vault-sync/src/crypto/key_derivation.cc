/*
 * Turns a passphrase and a 32-byte salt into the wrapping key with one argon2id_hash call that
 * writes straight into the key to be returned.
 */
#include "crypto/key_derivation.h"

namespace vault_sync {

Result<WrappingKey> derive_wrapping_key(std::string_view passphrase,
                                        std::span<const std::uint8_t, kArgon2SaltSize> salt) {
  WrappingKey key;
  const Argon2idInput input{
      .password = {reinterpret_cast<const std::uint8_t*>(passphrase.data()), passphrase.size()},
      .salt = salt,
      .secret = {},
      .associated_data = {},
  };
  std::string failure = argon2id_hash(kWrappingKeyParams, input, key.span());
  // An empty text means success.
  if (!failure.empty()) return SyncError::crypto(std::move(failure));
  return key;
}

}  // namespace vault_sync
