/*
 * Creates, wraps and opens the master key. Both wrapping calls draw a fresh salt, derive the
 * wrapping key and end in seal_master_key, which stores that salt beside the nonce and ciphertext;
 * unwrapping derives the same key again from the stored salt and ends in open_wrapped_key. The
 * salt given to the seal must be the one used for the derivation, or the passphrase can no longer
 * open the result.
 */
#include "crypto/master_key.h"

#include "crypto/key_derivation.h"
#include "crypto/random.h"
#include "crypto/xchacha20poly1305.h"

namespace vault_sync {
namespace {

// Seals `master_key` under `wrapping_key` with a fresh nonce.
WrappedKey seal_master_key(const WrappingKey& wrapping_key, const std::array<std::uint8_t, kArgon2SaltSize>& salt,
                           const MasterKey& master_key) {
  WrappedKey wrapped;
  wrapped.argon2_salt = salt;
  fill_random(wrapped.nonce);
  // The seal writes into a buffer of its final size: 32 key bytes and a 16-byte tag make 48.
  wrapped.ciphertext.resize(MasterKey::size() + kXChaChaTagSize);
  xchacha20poly1305_seal(wrapping_key, wrapped.nonce, master_key.span(), {}, wrapped.ciphertext);
  return wrapped;
}

}  // namespace

Result<WrappedKey> create_wrapped_key(std::string_view passphrase) {
  std::array<std::uint8_t, kArgon2SaltSize> salt;
  fill_random(salt);
  auto wrapping_key = derive_wrapping_key(passphrase, salt);  // zeroed with the Result
  if (!wrapping_key) return std::move(wrapping_key).error();
  MasterKey master_key;  // zeroed when it goes out of scope: only its wrapping leaves this function
  fill_random(master_key.span());
  return seal_master_key(*wrapping_key, salt, master_key);
}

Result<WrappedKey> wrap_master_key(std::string_view passphrase, MasterKeyView master_key) {
  std::array<std::uint8_t, kArgon2SaltSize> salt;
  fill_random(salt);
  auto wrapping_key = derive_wrapping_key(passphrase, salt);
  if (!wrapping_key) return std::move(wrapping_key).error();
  return seal_master_key(*wrapping_key, salt, MasterKey(master_key));
}

Result<MasterKey> unwrap_master_key(std::string_view passphrase, const WrappedKey& wrapped) {
  auto wrapping_key = derive_wrapping_key(passphrase, wrapped.argon2_salt);
  if (!wrapping_key) return std::move(wrapping_key).error();
  return open_wrapped_key(*wrapping_key, wrapped);
}

Result<MasterKey> open_wrapped_key(const WrappingKey& wrapping_key, const WrappedKey& wrapped) {
  auto plaintext = xchacha20poly1305_open(wrapping_key, wrapped.nonce, wrapped.ciphertext, {});
  if (!plaintext) return SyncError::crypto("decryption failed \u2014 wrong passphrase?");

  // Set to the failure first, so that both outcomes pass through the wipe below instead of
  // returning early.
  Result<MasterKey> result = SyncError::crypto("unexpected master key length");
  if (plaintext->size() == MasterKey::size()) {
    // The length check makes this 32-byte span valid; the copy has to be made before the wipe.
    result = MasterKey(std::span<const std::uint8_t, 32>(plaintext->data(), 32));
  }
  secure_zero(plaintext->data(), plaintext->size());  // allocated at exactly this size
  return result;
}

}  // namespace vault_sync
