#pragma once
// Sealing and opening of every object the sync side stores in the bucket (file contents and manifest shards).
//
// Stored object format:
//   byte 0        version: 1 = payload is the plaintext, 2 = payload is a gzip stream of the plaintext
//   bytes 1..24   random XChaCha20-Poly1305 nonce
//   bytes 25..    XChaCha20-Poly1305 ciphertext of the payload, then the 16-byte tag (associated data empty)
// The version byte is not authenticated: objects already in buckets were sealed without it as associated data.
// An older form without the version byte (nonce at 0..23, sealed plaintext from 24) is read but never written;
// the two forms are told apart by the first byte alone.
//
// Both operations are pure, hold no reference to their arguments and may run on any thread at once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "crypto/secret_bytes.h"
#include "records/byte_sink.h"
#include "records/result.h"

namespace vault_sync {

// Plaintexts longer than this are always compressed (even when gzip makes them longer); this many or fewer never.
inline constexpr std::size_t kBlobCompressionThreshold = 256;
inline constexpr std::uint8_t kBlobVersionPlain = 1;
inline constexpr std::uint8_t kBlobVersionGzip = 2;
// Version byte, nonce and tag: the object is this much longer than its payload.
inline constexpr std::size_t kBlobOverhead = 1 + 24 + 16;

// Seals `plaintext` (any length, empty included) under `key` with a fresh nonce, so two calls on the same bytes
// give different objects. Returns the stored object, allocated once at its final size. Failure (a compressor
// failure, which only a lack of memory causes): SyncError::Crypto with zlib's text; nothing partial is returned.
Result<std::vector<std::uint8_t>> encrypt_blob(MasterKeyView key, std::span<const std::uint8_t> plaintext);

// Opens a stored object of either form. Failures, all SyncError::Crypto:
//   "ciphertext too short"                              0 or 1 byte; versioned form < 41 bytes; older form < 40
//   "decryption failed — data corrupted or wrong key"   the tag does not verify
//   "decompression failed: <decoder text>"              a version-2 payload that is not one complete gzip member
Result<std::vector<std::uint8_t>> decrypt_blob(MasterKeyView key, std::span<const std::uint8_t> object);

// Opens a stored object like `decrypt_blob`, but hands the plaintext to `sink` piece by piece: a compressed
// payload is decompressed as a stream and never held whole, so memory stays bounded by the object's size however
// far it expands. The tag is verified before the first byte reaches `sink`. Failures: those of `decrypt_blob`, or
// the error `sink` returned, unchanged; `sink` may have had part of the plaintext by then (a corrupt stream is only
// found out as it is read).
Result<void> decrypt_blob_into(MasterKeyView key, std::span<const std::uint8_t> object, const ByteSink& sink);

// Reads `into.size()` bytes of a stored object, from byte `offset` on; an error ends the opening unchanged.
using StoredObjectReader = std::function<Result<void>(std::uint64_t offset, std::span<std::uint8_t> into)>;

// `decrypt_blob_into` for a stored object of `size` bytes that is not held in memory (it lies in a file): it is
// read through `read` piece by piece, twice (the tag is verified over all of it before the first plaintext byte
// reaches `sink`), so memory stays bounded however large the object is. The failures of `decrypt_blob_into`, and
// the error of `read`, unchanged. The object must not change while it is opened.
Result<void> decrypt_stored_object_into(MasterKeyView key, std::uint64_t size, const StoredObjectReader& read,
                                        const ByteSink& sink);

// `decrypt_blob` for a plaintext that may not exceed `max_plaintext` bytes: a longer one ends the opening with
// `too_large`, after holding no more than that much of it.
Result<std::vector<std::uint8_t>> decrypt_blob_at_most(MasterKeyView key, std::span<const std::uint8_t> object,
                                                       std::size_t max_plaintext, const SyncError& too_large);

}  // namespace vault_sync
