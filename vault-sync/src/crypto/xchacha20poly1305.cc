/*
 * Encrypts and authenticates whole buffers through libsodium's one-shot calls, and opens messages
 * too large for memory by assembling the same construction from its parts. The piecewise path
 * derives a subkey and short nonce, keys Poly1305 from block 0 of the stream, and feeds it
 * associated data, ciphertext and both lengths in the order the one-shot calls use. Only when the
 * tag matches does a second reading decrypt, from block 1 on. Both paths must agree on every byte,
 * so neither the order nor the padding can change alone.
 */
#include "crypto/xchacha20poly1305.h"

#include <sodium.h>

#include <algorithm>
#include <cassert>

#include "crypto/secret_bytes.h"
#include "crypto/sodium_init.h"

namespace vault_sync {

static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == kXChaChaKeySize);
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kXChaChaNonceSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == kXChaChaTagSize);

void xchacha20poly1305_seal(XChaChaKeyView key, XChaChaNonceView nonce, std::span<const std::uint8_t> plaintext,
                            std::span<const std::uint8_t> associated_data, std::span<std::uint8_t> out) {
  // The encrypt call is given no output capacity and writes plaintext.size() + 16 bytes: 6 bytes
  // of plaintext need an out of 22.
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
  // Without this check 15 - 16 would wrap to a huge size below; exactly 16 bytes pass and mean an
  // empty plaintext.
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

namespace {

// The Poly1305 input's padding of a part of `size` bytes to a multiple of 16.
void pad16(crypto_onetimeauth_poly1305_state& mac, std::uint64_t size) {
  // A size of 12 adds 4 zero bytes; 0 or 16 adds none.
  static const std::uint8_t zeros[16] = {};
  if (const std::size_t rest = static_cast<std::size_t>(size % 16); rest != 0)
    crypto_onetimeauth_poly1305_update(&mac, zeros, 16 - rest);
}

void add_length(crypto_onetimeauth_poly1305_state& mac, std::uint64_t length) {
  std::uint8_t bytes[8];
  // Least significant byte first: 300 (0x012C) becomes 2C 01 and six zero bytes.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(length >> (8 * i));
  crypto_onetimeauth_poly1305_update(&mac, bytes, sizeof bytes);
}

// The key and nonce of the ChaCha20 (IETF) stream that XChaCha20 reduces to; zeroed when it goes.
struct DerivedStream {
  std::uint8_t subkey[crypto_stream_chacha20_ietf_KEYBYTES];
  std::uint8_t nonce[crypto_stream_chacha20_ietf_NONCEBYTES] = {};
  DerivedStream(XChaChaKeyView key, XChaChaNonceView xnonce) {
    // HChaCha20 takes the first 16 bytes of the long nonce; the null constant selects its default
    // one.
    crypto_core_hchacha20(subkey, xnonce.data(), key.data(), nullptr);
    // The last 8 nonce bytes land at 4 to 11, behind four that stay zero.
    std::copy(xnonce.begin() + 16, xnonce.end(), nonce + 4);
  }
  ~DerivedStream() { secure_zero(subkey, sizeof subkey); }
  DerivedStream(const DerivedStream&) = delete;
  DerivedStream& operator=(const DerivedStream&) = delete;
};

}  // namespace

Result<bool> xchacha20poly1305_open_pieces(XChaChaKeyView key, XChaChaNonceView nonce, std::uint64_t sealed_size,
                                           const SealedPieceReader& read,
                                           std::span<const std::uint8_t> associated_data, const ByteSink& plain) {
  static_assert(kXChaChaStreamPieceBytes % 64 == 0, "pieces start on a block of the key stream");
  if (sealed_size < kXChaChaTagSize) return false;
  const std::uint64_t length = sealed_size - kXChaChaTagSize;
  // The block counter of the IETF stream is 32 bits wide, and the first block keys the MAC.
  if (length / 64 >= 0xFFFFFFFFull) return false;
  ensure_sodium_initialised();
  const DerivedStream stream(key, nonce);

  crypto_onetimeauth_poly1305_state mac;
  {
    std::uint8_t block0[64] = {};
    crypto_stream_chacha20_ietf(block0, sizeof block0, stream.nonce, stream.subkey);
    // Poly1305 takes 32 of these 64 bytes as its key; the other half goes unused, since the
    // ciphertext starts at block 1.
    crypto_onetimeauth_poly1305_init(&mac, block0);
    secure_zero(block0, sizeof block0);
  }
  crypto_onetimeauth_poly1305_update(&mac, associated_data.data(), associated_data.size());
  pad16(mac, associated_data.size());

  // Both readings share this buffer; with a length of 0 it is empty and neither loop runs.
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(kXChaChaStreamPieceBytes, length)));
  for (std::uint64_t at = 0; at < length;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), length - at));
    if (auto done = read(at, std::span(piece).first(n)); !done) return std::move(done).error();
    crypto_onetimeauth_poly1305_update(&mac, piece.data(), n);
    at += n;
  }
  pad16(mac, length);
  // The two lengths fix where associated data ends and ciphertext begins, which padding alone
  // would leave open.
  add_length(mac, associated_data.size());
  add_length(mac, length);
  std::uint8_t computed[kXChaChaTagSize];
  crypto_onetimeauth_poly1305_final(&mac, computed);
  secure_zero(&mac, sizeof mac);
  std::uint8_t tag[kXChaChaTagSize];
  if (auto done = read(length, tag); !done) return std::move(done).error();
  // Compared in constant time; nothing has been decrypted up to here.
  if (crypto_verify_16(computed, tag) != 0) return false;

  for (std::uint64_t at = 0; at < length;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), length - at));
    const std::span<std::uint8_t> bytes = std::span(piece).first(n);
    if (auto done = read(at, bytes); !done) return std::move(done).error();
    // Block 0 went to the MAC key, so the counter runs one ahead: at = 1048576 gives 1 + 16384 =
    // 16385.
    crypto_stream_chacha20_ietf_xor_ic(bytes.data(), bytes.data(), n, stream.nonce,
                                       static_cast<std::uint32_t>(1 + at / 64), stream.subkey);
    // The result is kept until the piece is zeroed, so a failing sink leaves no plaintext in the
    // buffer either.
    auto taken = plain(bytes);
    secure_zero(bytes.data(), bytes.size());
    if (!taken) return std::move(taken).error();
    at += n;
  }
  return true;
}

}  // namespace vault_sync
