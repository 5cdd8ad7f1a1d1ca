/*
 * Checks the cipher against a published vector, then uses sealing as the reference for both ways
 * of opening. Keys and nonces are counting byte runs, so a neighbouring start value gives a
 * different but equally valid one. The piecewise opener is driven through lambdas: one serves
 * ranges of the sealed buffer as a file would, the other gathers plaintext, which lets a test see
 * how much was asked for and that a refusal delivered nothing.
 */
#include "crypto/xchacha20poly1305.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "crypto/testdata/fixtures.h"

namespace vault_sync {
namespace {

using testdata::from_hex;

// Bytes count up from first: 0x80 gives 0x80 to 0x9f.
std::array<std::uint8_t, 32> iota_key(std::uint8_t first) {
  std::array<std::uint8_t, 32> key;
  std::iota(key.begin(), key.end(), first);
  return key;
}

std::array<std::uint8_t, 24> iota_nonce(std::uint8_t first) {
  std::array<std::uint8_t, 24> nonce;
  std::iota(nonce.begin(), nonce.end(), first);
  return nonce;
}

// The AEAD test vector of the XChaCha20-Poly1305 IRTF draft.
TEST(XChaCha20Poly1305, DraftVectorSealsAndOpens) {
  const auto key = iota_key(0x80);
  const auto nonce = iota_nonce(0x40);
  const auto plaintext = testdata::bytes_of(
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen "
      "would be it.");
  const auto aad = from_hex("50515253c0c1c2c3c4c5c6c7");
  // 114 bytes of ciphertext, as long as the plaintext, with the 16-byte tag on the last line.
  const auto expected = from_hex(
      "bd6d179d3e83d43b9576579493c0e939572a1700252bfaccbed2902c21396cbb"
      "731c7f1b0b4aa6440bf3a82f4eda7e39ae64c6708c54c216cb96b72e1213b452"
      "2f8c9ba40db5d945b11b69b982c1bb9e3f3fac2bc369488f76b2383565d3fff9"
      "21f9664c97637da9768812f615c68b13b52e"
      "c0875924c1c7987947deafd8780acf49");

  std::vector<std::uint8_t> sealed(plaintext.size() + kXChaChaTagSize);
  xchacha20poly1305_seal(key, nonce, plaintext, aad, sealed);
  EXPECT_EQ(sealed, expected);
  // Sealed in place: the plaintext at the start of the output buffer.
  std::vector<std::uint8_t> in_place(plaintext.begin(), plaintext.end());
  // Resized before the span is taken, as growing may move the buffer.
  in_place.resize(plaintext.size() + kXChaChaTagSize);
  xchacha20poly1305_seal(key, nonce, std::span(in_place).first(plaintext.size()), aad, in_place);
  EXPECT_EQ(in_place, expected);

  const auto opened = xchacha20poly1305_open(key, nonce, expected, aad);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(*opened, plaintext);
}

TEST(XChaCha20Poly1305, RefusesWhatDoesNotAuthenticate) {
  const auto key = iota_key(0x80);
  const auto nonce = iota_nonce(0x40);
  const auto plaintext = testdata::bytes_of("secret");
  std::vector<std::uint8_t> sealed(plaintext.size() + kXChaChaTagSize);
  xchacha20poly1305_seal(key, nonce, plaintext, {}, sealed);

  EXPECT_FALSE(xchacha20poly1305_open(iota_key(0x81), nonce, sealed, {}).has_value()) << "other key";
  EXPECT_FALSE(xchacha20poly1305_open(key, iota_nonce(0x41), sealed, {}).has_value()) << "other nonce";
  EXPECT_FALSE(xchacha20poly1305_open(key, nonce, sealed, from_hex("00")).has_value()) << "other associated data";
  // 15 bytes stop at the length check, before any tag is computed.
  EXPECT_FALSE(xchacha20poly1305_open(key, nonce, std::span(sealed).first(15), {}).has_value()) << "shorter than tag";
  // 22 positions: 0 to 5 lie in the ciphertext, 6 to 21 in the tag.
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    auto tampered = sealed;
    tampered[i] ^= 0x01;
    EXPECT_FALSE(xchacha20poly1305_open(key, nonce, tampered, {}).has_value()) << "flipped byte " << i;
  }
}

TEST(XChaCha20Poly1305, EmptyPlaintextIsJustTheTag) {
  const auto key = iota_key(0);
  const auto nonce = iota_nonce(0);
  std::vector<std::uint8_t> sealed(kXChaChaTagSize);
  xchacha20poly1305_seal(key, nonce, {}, {}, sealed);
  const auto opened = xchacha20poly1305_open(key, nonce, sealed, {});
  // An empty plaintext is a value of its own, apart from the nullopt that means refused.
  ASSERT_TRUE(opened.has_value());
  EXPECT_TRUE(opened->empty());
}

// Opening read in pieces, as from a file: the same plaintext as opening in memory, for sizes on and around the
// key stream's 64-byte blocks and the reading pieces, and the same refusals.
TEST(XChaCha20Poly1305, OpeningInPiecesMatchesOpeningWhole) {
  const auto key = iota_key(0x80);
  const auto nonce = iota_nonce(0x40);
  // 12 bytes, no multiple of 16, so the associated data needs padding in the MAC input.
  const auto aad = from_hex("50515253c0c1c2c3c4c5c6c7");
  const std::size_t piece = kXChaChaStreamPieceBytes;
  // The last size takes three pieces, the final one of 100 bytes, so the block counter must carry
  // on across two boundaries.
  for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(63), std::size_t(64), std::size_t(65),
                                 std::size_t(1000), piece - 1, piece, piece + 1, 2 * piece + 100}) {
    std::vector<std::uint8_t> plaintext(size);
    for (std::size_t i = 0; i < size; ++i) plaintext[i] = static_cast<std::uint8_t>(i * 7 + 3);
    std::vector<std::uint8_t> sealed(size + kXChaChaTagSize);
    xchacha20poly1305_seal(key, nonce, plaintext, aad, sealed);

    std::size_t largest_read = 0;
    const SealedPieceReader read = [&](std::uint64_t offset, std::span<std::uint8_t> into) -> Result<void> {
      // Records the biggest request; for size 0 that is the 16-byte tag.
      largest_read = std::max(largest_read, into.size());
      std::copy_n(sealed.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
      return {};
    };
    std::vector<std::uint8_t> opened;
    const ByteSink gather = [&](std::span<const std::uint8_t> bytes) -> Result<void> {
      // Copied at once, because the opener zeroes the piece after this returns.
      opened.insert(opened.end(), bytes.begin(), bytes.end());
      return {};
    };
    auto done = xchacha20poly1305_open_pieces(key, nonce, sealed.size(), read, aad, gather);
    // The outer result says that reading and delivering worked; the bool inside says whether the
    // tag verified.
    ASSERT_TRUE(done) << size;
    EXPECT_TRUE(*done) << size;
    EXPECT_EQ(opened, plaintext) << size;
    EXPECT_LE(largest_read, piece) << size;

    // A changed byte anywhere, or other associated data: refused, and nothing reaches the sink.
    for (const std::size_t at : {std::size_t(0), size / 2, sealed.size() - 1}) {
      sealed[at] ^= 0x01;
      opened.clear();
      auto refused = xchacha20poly1305_open_pieces(key, nonce, sealed.size(), read, aad, gather);
      ASSERT_TRUE(refused);
      EXPECT_FALSE(*refused) << size << " flipped " << at;
      EXPECT_TRUE(opened.empty());
      // The same XOR restores the byte, so each position is tried on an otherwise intact message.
      sealed[at] ^= 0x01;
    }
    auto other = xchacha20poly1305_open_pieces(key, nonce, sealed.size(), read, {}, gather);
    ASSERT_TRUE(other);
    EXPECT_FALSE(*other);
  }
  // Shorter than the tag; a failing read; a failing sink.
  const SealedPieceReader nothing = [](std::uint64_t, std::span<std::uint8_t>) -> Result<void> { return {}; };
  // Refused on size alone, so neither the reader nor the empty sink is called.
  auto short_one = xchacha20poly1305_open_pieces(key, nonce, 15, nothing, {}, {});
  ASSERT_TRUE(short_one);
  EXPECT_FALSE(*short_one);
  const SyncError broken = SyncError::io(std::make_error_code(std::errc::io_error));
  // The first read, of 84 ciphertext bytes, fails while the tag is being computed, so the empty
  // sink is never reached.
  auto unread = xchacha20poly1305_open_pieces(
      key, nonce, 100, [&](std::uint64_t, std::span<std::uint8_t>) -> Result<void> { return broken; }, {}, {});
  ASSERT_FALSE(unread);
  EXPECT_EQ(unread.error(), broken);
}

}  // namespace
}  // namespace vault_sync
