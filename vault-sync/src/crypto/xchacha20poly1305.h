#pragma once
// XChaCha20-Poly1305 (the IETF construction with a 24-byte nonce) through libsodium: the one cipher of the stored
// objects and of the wrapped master key. The 16-byte tag follows the ciphertext. Pure and thread-safe.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "records/byte_sink.h"
#include "records/result.h"

namespace vault_sync {

inline constexpr std::size_t kXChaChaKeySize = 32;
inline constexpr std::size_t kXChaChaNonceSize = 24;
inline constexpr std::size_t kXChaChaTagSize = 16;

using XChaChaKeyView = std::span<const std::uint8_t, kXChaChaKeySize>;
using XChaChaNonceView = std::span<const std::uint8_t, kXChaChaNonceSize>;

// Seals `plaintext` under `key` and `nonce`, authenticating `associated_data` too, and writes the ciphertext with
// its tag (plaintext.size() + 16 bytes) to `out`. Precondition: out.size() == plaintext.size() + 16, and the
// buffers either do not overlap or start at the same byte (sealing in place). Cannot fail for in-memory buffers.
void xchacha20poly1305_seal(XChaChaKeyView key, XChaChaNonceView nonce, std::span<const std::uint8_t> plaintext,
                            std::span<const std::uint8_t> associated_data, std::span<std::uint8_t> out);

// Opens `sealed` (ciphertext followed by the tag). Returns the plaintext, or nothing when `sealed` is shorter than
// the tag or the tag does not verify (wrong key, nonce or associated data, or any changed byte). The caller owns
// the plaintext; when it holds a secret the caller zeroes it after use.
std::optional<std::vector<std::uint8_t>> xchacha20poly1305_open(XChaChaKeyView key, XChaChaNonceView nonce,
                                                                std::span<const std::uint8_t> sealed,
                                                                std::span<const std::uint8_t> associated_data);

// Fills `into` with the bytes of a sealed message that begin at `offset`; an error ends the opening unchanged.
using SealedPieceReader = std::function<Result<void>(std::uint64_t offset, std::span<std::uint8_t> into)>;

// Opens a sealed message of `sealed_size` bytes (ciphertext followed by the tag) that is too large to hold: it is
// read through `read` twice, in pieces of kXChaChaStreamPieceBytes, once to verify the tag and once to decrypt,
// and the plaintext goes to `plain` piece by piece, only after the tag has verified. False when `sealed_size` is
// shorter than the tag or the tag does not verify (nothing reached `plain`); the error of `read` or `plain`,
// unchanged. The message must not change between the two readings (the caller owns where it lies). Plaintext
// pieces are zeroed once `plain` has had them.
inline constexpr std::size_t kXChaChaStreamPieceBytes = 1024 * 1024;
Result<bool> xchacha20poly1305_open_pieces(XChaChaKeyView key, XChaChaNonceView nonce, std::uint64_t sealed_size,
                                           const SealedPieceReader& read,
                                           std::span<const std::uint8_t> associated_data, const ByteSink& plain);

}  // namespace vault_sync
