#include "crypto/sha256.h"

#include <sodium.h>

#include "crypto/sodium_init.h"

namespace vault_sync {

Sha256Digest sha256(std::span<const std::uint8_t> data) {
  ensure_sodium_initialised();
  Sha256Digest digest;
  crypto_hash_sha256(digest.data(), data.data(), data.size());
  return digest;
}

}  // namespace vault_sync
