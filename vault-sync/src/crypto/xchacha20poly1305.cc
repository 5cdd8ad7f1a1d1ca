#include "crypto/xchacha20poly1305.h"

#include <sodium.h>

#include <cassert>

#include "crypto/secret_bytes.h"
#include "crypto/sodium_init.h"

namespace vault_sync {

static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == kXChaChaKeySize);
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kXChaChaNonceSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == kXChaChaTagSize);

void xchacha20poly1305_seal(XChaChaKeyView key, XChaChaNonceView nonce, std::span<const std::uint8_t> plaintext,
                            std::span<const std::uint8_t> associated_data, std::span<std::uint8_t> out) {
  assert(out.size() == plaintext.size() + kXChaChaTagSize);
  ensure_sodium_initialised();
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(out.data(), &written, plaintext.data(), plaintext.size(),
                                             associated_data.data(), associated_data.size(), nullptr, nonce.data(),
                                             key.data());
}

std::optional<std::vector<std::uint8_t>> xchacha20poly1305_open(XChaChaKeyView key, XChaChaNonceView nonce,
                                                                std::span<const std::uint8_t> sealed,
                                                                std::span<const std::uint8_t> associated_data) {
  if (sealed.size() < kXChaChaTagSize) return std::nullopt;
  ensure_sodium_initialised();
  std::vector<std::uint8_t> plaintext(sealed.size() - kXChaChaTagSize);
  unsigned long long written = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plaintext.data(), &written, nullptr, sealed.data(), sealed.size(),
                                                 associated_data.data(), associated_data.size(), nonce.data(),
                                                 key.data()) != 0) {
    // libsodium writes nothing to the output before the tag verifies; zero anyway in case that ever changes.
    secure_zero(plaintext.data(), plaintext.size());
    return std::nullopt;
  }
  return plaintext;
}

}  // namespace vault_sync
