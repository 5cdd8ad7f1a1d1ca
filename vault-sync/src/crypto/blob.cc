/*
 * Seals payloads into self-contained objects and opens them again, from memory or through a
 * reader. A new object is a version byte, a random nonce, then the ciphertext with its tag; the
 * version tells whether the payload was compressed before sealing. An object that starts with
 * neither known version is read as the legacy form, which begins directly with the nonce. The
 * in-memory functions share one step that authenticates the payload before any of it is inflated
 * or handed on, while the streaming one fetches pieces by offset and inflates them as they come.
 */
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

// One version byte and the 24-byte XChaCha nonce make 25.
constexpr std::size_t kVersionedHeader = 1 + kXChaChaNonceSize;
constexpr std::size_t kLegacyHeader = kXChaChaNonceSize;

}  // namespace

Result<std::vector<std::uint8_t>> encrypt_blob(MasterKeyView key, std::span<const std::uint8_t> plaintext) {
  // The payload is laid out in the object itself (compressed straight into it, or copied), then sealed in place:
  // one allocation, and no second copy of a large payload.
  std::vector<std::uint8_t> object(kVersionedHeader);
  // A payload of exactly the threshold size is stored plain.
  if (plaintext.size() > kBlobCompressionThreshold) {
    auto compressed = gzip_append(plaintext, object, kXChaChaTagSize);
    if (!compressed) return SyncError::crypto(std::move(compressed).error());
    object[0] = kBlobVersionGzip;
  } else {
    object.reserve(kVersionedHeader + plaintext.size() + kXChaChaTagSize);
    object.insert(object.end(), plaintext.begin(), plaintext.end());
    object[0] = kBlobVersionPlain;
  }
  // Measured before room for the tag is added, because only the payload itself may be sealed.
  const std::size_t payload_size = object.size() - kVersionedHeader;
  object.resize(object.size() + kXChaChaTagSize);  // within the room already taken

  std::array<std::uint8_t, kXChaChaNonceSize> nonce;
  // Each object needs its own nonce: sealing two payloads with the same key and nonce would break
  // both secrecy and authentication.
  fill_random(nonce);
  std::copy(nonce.begin(), nonce.end(), object.begin() + 1);
  const MasterKey local_key(key);  // zeroed when it goes out of scope
  const std::span<std::uint8_t> sealed = std::span(object).subspan(kVersionedHeader);
  // The input is the front of the output span, so the ciphertext replaces the payload and the tag
  // fills the extra bytes. No associated data is bound, so opening passes none either.
  xchacha20poly1305_seal(local_key, nonce, sealed.first(payload_size), {}, sealed);
  return object;
}

namespace {

// The authenticated payload of a stored object of either form, and whether it is a gzip stream.
struct OpenedPayload {
  std::vector<std::uint8_t> bytes;
  bool compressed = false;
};

Result<OpenedPayload> open_payload(MasterKeyView key, std::span<const std::uint8_t> object) {
  // Also keeps the read of the first byte below within bounds when the object is empty.
  if (object.size() <= 1) return SyncError::crypto("ciphertext too short");

  const bool versioned = object[0] == kBlobVersionPlain || object[0] == kBlobVersionGzip;
  const std::size_t header = versioned ? kVersionedHeader : kLegacyHeader;
  // The smallest object that passes has an empty payload: 25 + 16 = 41 bytes with a version byte,
  // 40 without.
  if (object.size() < header + kXChaChaTagSize) return SyncError::crypto("ciphertext too short");

  // The nonce ends the header in both forms, so it starts at offset 1 after a version byte and at
  // 0 otherwise.
  const std::span<const std::uint8_t, kXChaChaNonceSize> nonce(object.data() + (header - kXChaChaNonceSize),
                                                               kXChaChaNonceSize);
  std::optional<std::vector<std::uint8_t>> payload;
  {
    const MasterKey local_key(key);  // zeroed when it goes out of scope
    payload = xchacha20poly1305_open(local_key, nonce, object.subspan(header), {});
  }
  if (!payload) return SyncError::crypto("decryption failed \u2014 data corrupted or wrong key");
  return OpenedPayload{std::move(*payload), object[0] == kBlobVersionGzip};
}

}  // namespace

// A plain payload reaches the sink in one call, a compressed one in pieces. Decompression can fail
// midway, so the sink may already hold output when an error is returned.
Result<void> decrypt_blob_into(MasterKeyView key, std::span<const std::uint8_t> object, const ByteSink& sink) {
  auto payload = open_payload(key, object);
  if (!payload) return std::move(payload).error();
  if (!payload->compressed) return sink(payload->bytes);

  // The inflater's callback can only answer yes or no, so the sink's own error is kept here and
  // returned afterwards.
  std::optional<SyncError> sink_error;
  auto inflated = gzip_decompress_into(payload->bytes, [&](std::span<const std::uint8_t> piece) {
    auto taken = sink(piece);
    if (!taken) sink_error = std::move(taken).error();
    return taken.ok();
  });
  if (!inflated) return SyncError::crypto("decompression failed: " + std::move(inflated).error());
  if (sink_error) return std::move(*sink_error);
  return {};
}

// Fetches the version byte and the nonce on their own, then lets the opener ask for ciphertext by
// offset, so the object is not needed in memory as a whole.
Result<void> decrypt_stored_object_into(MasterKeyView key, std::uint64_t size, const StoredObjectReader& read,
                                        const ByteSink& sink) {
  if (size <= 1) return SyncError::crypto("ciphertext too short");
  std::uint8_t version = 0;
  if (auto done = read(0, std::span(&version, 1)); !done) return std::move(done).error();
  const bool versioned = version == kBlobVersionPlain || version == kBlobVersionGzip;
  const std::size_t header = versioned ? kVersionedHeader : kLegacyHeader;
  if (size < header + kXChaChaTagSize) return SyncError::crypto("ciphertext too short");
  std::array<std::uint8_t, kXChaChaNonceSize> nonce;
  if (auto done = read(header - kXChaChaNonceSize, nonce); !done) return std::move(done).error();

  const bool compressed = version == kBlobVersionGzip;
  // Declared outside the sink because the gzip state has to carry over from one piece to the next.
  GzipInflater inflater;
  std::optional<SyncError> sink_error;
  const ByteSink payload_sink = [&](std::span<const std::uint8_t> piece) -> Result<void> {
    if (!compressed) return sink(piece);
    auto inflated = inflater.feed(piece, [&](std::span<const std::uint8_t> out) {
      auto taken = sink(out);
      if (!taken) sink_error = std::move(taken).error();
      return taken.ok();
    });
    if (!inflated) return SyncError::crypto("decompression failed: " + std::move(inflated).error());
    // False without an error means the sink refused the output, so its error has been set.
    if (!*inflated) return std::move(*sink_error);
    return {};
  };
  Result<bool> opened = [&] {
    const MasterKey local_key(key);  // zeroed when it goes out of scope
    // The opener counts from the start of the ciphertext: its offset 0 is byte 25 of a versioned
    // object.
    return xchacha20poly1305_open_pieces(
        local_key, nonce, size - header,
        [&](std::uint64_t offset, std::span<std::uint8_t> into) { return read(header + offset, into); }, {},
        payload_sink);
  }();
  // An error from the reader or the sink is passed on unchanged; a plain false means that
  // authentication failed.
  if (!opened) return std::move(opened).error();
  if (!*opened) return SyncError::crypto("decryption failed \u2014 data corrupted or wrong key");
  // A stream cut short can inflate without an error up to the cut, so reaching its end is checked
  // separately.
  if (compressed && !inflater.ended()) return SyncError::crypto("decompression failed: unexpected end of gzip stream");
  return {};
}

// No size exceeds this limit, so the empty error only fills the parameter.
Result<std::vector<std::uint8_t>> decrypt_blob(MasterKeyView key, std::span<const std::uint8_t> object) {
  return decrypt_blob_at_most(key, object, std::numeric_limits<std::size_t>::max(), SyncError());
}

Result<std::vector<std::uint8_t>> decrypt_blob_at_most(MasterKeyView key, std::span<const std::uint8_t> object,
                                                       std::size_t max_plaintext, const SyncError& too_large) {
  auto payload = open_payload(key, object);
  if (!payload) return std::move(payload).error();
  if (!payload->compressed) {
    if (payload->bytes.size() > max_plaintext) return too_large;
    return std::move(payload->bytes);
  }
  // The compressed size does not tell the inflated one, so the limit goes into the inflater. An
  // empty optional means the limit was passed, which gets the caller's error rather than a crypto
  // one.
  auto inflated = gzip_decompress(payload->bytes, max_plaintext);
  if (!inflated) return SyncError::crypto("decompression failed: " + std::move(inflated).error());
  if (!inflated->has_value()) return too_large;
  return std::move(**inflated);
}

}  // namespace vault_sync
