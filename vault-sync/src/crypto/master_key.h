#pragma once
// The vault's master key and its wrapping under the user's passphrase, as kept in `.velmora/sync.key`: a 32-byte
// Argon2id salt, a 24-byte nonce, and the key sealed with XChaCha20-Poly1305 under the derived wrapping key
// (48 bytes: key and tag). Pure computation apart from the random generator: reading and writing the file is the
// caller's. Every call apart from open_wrapped_key runs one key derivation (64 MiB, a noticeable fraction of a
// second); any number may run at once on any thread. Derived keys and plaintext copies of the master key are zeroed before each call returns,
// on failure too.

#include <string_view>

#include "crypto/key_derivation.h"
#include "crypto/secret_bytes.h"
#include "records/result.h"
#include "records/wrapped_key.h"

namespace vault_sync {

// Makes a new random master key and returns only its wrapping under `passphrase` (its UTF-8 bytes exactly as
// given; empty allowed). A caller that needs the key unwraps the result. Failure: SyncError::Crypto with the key
// derivation's own text, before any key is drawn.
Result<WrappedKey> create_wrapped_key(std::string_view passphrase);

// Wraps the caller's `master_key` under `passphrase` with a fresh salt and nonce; `master_key` is left as it is.
// Failure: as create_wrapped_key.
Result<WrappedKey> wrap_master_key(std::string_view passphrase, MasterKeyView master_key);

// Opens `wrapped` with the key derived from `passphrase`. Failures, all SyncError::Crypto:
//   "decryption failed — wrong passphrase?"   wrong passphrase, or any changed byte of salt, nonce or ciphertext
//   "unexpected master key length"             the ciphertext authenticates but holds other than 32 bytes
//   the key derivation's own text              the derivation refused the passphrase
Result<MasterKey> unwrap_master_key(std::string_view passphrase, const WrappedKey& wrapped);

// The sealing half of unwrap_master_key, for a wrapping key already derived from the passphrase and
// `wrapped.argon2_salt`: the same failures apart from the derivation's.
Result<MasterKey> open_wrapped_key(const WrappingKey& wrapping_key, const WrappedKey& wrapped);

}  // namespace vault_sync
