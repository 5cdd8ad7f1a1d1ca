#include "crypto/blob.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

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

Result<void> decrypt_blob_into(MasterKeyView key, std::span<const std::uint8_t> object, const ByteSink& sink) {
  if (object.size() <= 1) return SyncError::crypto("ciphertext too short");

  const bool versioned = object[0] == kBlobVersionPlain || object[0] == kBlobVersionGzip;
  const std::size_t header = versioned ? kVersionedHeader : kLegacyHeader;
  if (object.size() < header + kXChaChaTagSize) return SyncError::crypto("ciphertext too short");
  const bool compressed = object[0] == kBlobVersionGzip;

  const std::span<const std::uint8_t, kXChaChaNonceSize> nonce(object.data() + (header - kXChaChaNonceSize),
                                                               kXChaChaNonceSize);
  std::optional<std::vector<std::uint8_t>> payload;
  {
    const MasterKey local_key(key);  // zeroed when it goes out of scope
    payload = xchacha20poly1305_open(local_key, nonce, object.subspan(header), {});
  }
  if (!payload) return SyncError::crypto("decryption failed \u2014 data corrupted or wrong key");
  if (!compressed) return sink(*payload);

  std::optional<SyncError> sink_error;
  auto inflated = gzip_decompress_into(*payload, [&](std::span<const std::uint8_t> piece) {
    auto taken = sink(piece);
    if (!taken) sink_error = std::move(taken).error();
    return taken.ok();
  });
  if (!inflated) return SyncError::crypto("decompression failed: " + std::move(inflated).error());
  if (sink_error) return std::move(*sink_error);
  return {};
}

Result<std::vector<std::uint8_t>> decrypt_blob(MasterKeyView key, std::span<const std::uint8_t> object) {
  return decrypt_blob_at_most(key, object, std::numeric_limits<std::size_t>::max(), SyncError());
}

Result<std::vector<std::uint8_t>> decrypt_blob_at_most(MasterKeyView key, std::span<const std::uint8_t> object,
                                                       std::size_t max_plaintext, const SyncError& too_large) {
  std::vector<std::uint8_t> plaintext;
  auto opened = decrypt_blob_into(key, object, [&](std::span<const std::uint8_t> piece) -> Result<void> {
    if (!append_within(plaintext, piece, max_plaintext)) return too_large;
    return {};
  });
  if (!opened) return std::move(opened).error();
  return plaintext;
}

}  // namespace vault_sync
