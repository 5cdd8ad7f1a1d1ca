#include "crypto/blob.h"

#include <algorithm>
#include <array>

#include "crypto/gzip.h"
#include "crypto/random.h"
#include "crypto/xchacha20poly1305.h"

namespace vault_sync {
namespace {

constexpr std::size_t kVersionedHeader = 1 + kXChaChaNonceSize;
constexpr std::size_t kLegacyHeader = kXChaChaNonceSize;

}  // namespace

Result<std::vector<std::uint8_t>> encrypt_blob(MasterKeyView key, std::span<const std::uint8_t> plaintext) {
  std::vector<std::uint8_t> compressed;
  std::span<const std::uint8_t> payload = plaintext;
  std::uint8_t version = kBlobVersionPlain;
  if (plaintext.size() > kBlobCompressionThreshold) {
    auto gzip = gzip_compress(plaintext);
    if (!gzip) return SyncError::crypto(std::move(gzip).error());
    compressed = std::move(gzip).value();
    payload = compressed;
    version = kBlobVersionGzip;
  }

  std::array<std::uint8_t, kXChaChaNonceSize> nonce;
  fill_random(nonce);
  const MasterKey local_key(key);  // zeroed when it goes out of scope

  std::vector<std::uint8_t> object(kVersionedHeader + payload.size() + kXChaChaTagSize);
  object[0] = version;
  std::copy(nonce.begin(), nonce.end(), object.begin() + 1);
  xchacha20poly1305_seal(local_key, nonce, payload, {}, std::span(object).subspan(kVersionedHeader));
  return object;
}

Result<std::vector<std::uint8_t>> decrypt_blob(MasterKeyView key, std::span<const std::uint8_t> object) {
  if (object.size() <= 1) return SyncError::crypto("ciphertext too short");

  const bool versioned = object[0] == kBlobVersionPlain || object[0] == kBlobVersionGzip;
  const std::size_t header = versioned ? kVersionedHeader : kLegacyHeader;
  if (object.size() < header + kXChaChaTagSize) return SyncError::crypto("ciphertext too short");
  const bool compressed = object[0] == kBlobVersionGzip;

  const std::span<const std::uint8_t, kXChaChaNonceSize> nonce(object.data() + (header - kXChaChaNonceSize),
                                                               kXChaChaNonceSize);
  const MasterKey local_key(key);  // zeroed when it goes out of scope
  auto payload = xchacha20poly1305_open(local_key, nonce, object.subspan(header), {});
  if (!payload) return SyncError::crypto("decryption failed \u2014 data corrupted or wrong key");
  if (!compressed) return std::move(*payload);

  auto plaintext = gzip_decompress(*payload);
  if (!plaintext) return SyncError::crypto("decompression failed: " + std::move(plaintext).error());
  return std::move(plaintext).value();
}

}  // namespace vault_sync
