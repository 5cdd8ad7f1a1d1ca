#include "crypto/master_key.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/random.h"
#include "crypto/testdata/fixtures.h"
#include "crypto/xchacha20poly1305.h"

// Every unwrap and wrap runs one derivation with the real parameters (64 MiB); the tamper cases open with a
// wrapping key derived once by the reference tool instead.

namespace vault_sync {
namespace {

using testdata::read_fixture_text;

const std::string kWrongPassphrase = "decryption failed \u2014 wrong passphrase?";

WrappedKey fixture_wrapped_key(const char* name = "sync.key") {
  auto wrapped = wrapped_key_from_json(read_fixture_text(name));
  EXPECT_TRUE(wrapped.ok());
  return wrapped.ok() ? std::move(wrapped).value() : WrappedKey{};
}

WrappingKey fixture_wrapping_key() {
  const auto bytes = testdata::from_hex(read_fixture_text("wrapping-key.hex"));
  return WrappingKey(std::span<const std::uint8_t, 32>(bytes.data(), 32));
}

std::vector<std::uint8_t> bytes_of(const MasterKey& key) { return {key.data(), key.data() + key.size()}; }

std::string crypto_text(const Result<MasterKey>& result) {
  if (result.ok()) return "<opened>";
  EXPECT_EQ(result.error().kind(), SyncError::Crypto);
  return result.error().detail();
}

// A key file wrapped by an independent implementation opens to its master key; re-wrapping it under the same
// passphrase gives a different file that opens to the same key.
TEST(MasterKey, FixtureUnwrapsAndRewrapRoundTrips) {
  auto key = unwrap_master_key(testdata::kFixturePassphrase, fixture_wrapped_key());
  ASSERT_TRUE(key.ok()) << key.error().display();
  EXPECT_EQ(bytes_of(*key), testdata::fixture_master_key());

  auto rewrapped = wrap_master_key(testdata::kFixturePassphrase, *key);
  ASSERT_TRUE(rewrapped.ok());
  EXPECT_NE(rewrapped->argon2_salt, fixture_wrapped_key().argon2_salt);
  EXPECT_NE(rewrapped->nonce, fixture_wrapped_key().nonce);
  EXPECT_EQ(rewrapped->ciphertext.size(), 48u);
  auto again = unwrap_master_key(testdata::kFixturePassphrase, *rewrapped);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *key);
}

// The key file's text form, byte for byte as the independent implementation wrote it.
TEST(MasterKey, KeyFileTextIsGolden) {
  EXPECT_EQ(serialize_wrapped_key(fixture_wrapped_key()), read_fixture_text("sync.key"));
}

TEST(MasterKey, PassphraseIsTakenByteForByte) {
  const auto wrapped = fixture_wrapped_key();
  const std::string passphrase = testdata::kFixturePassphrase;
  EXPECT_EQ(crypto_text(unwrap_master_key(passphrase + " ", wrapped)), kWrongPassphrase) << "trailing blank";
  // The fixture's "ü" precomposed; the same text decomposed is another passphrase.
  std::string decomposed = passphrase;
  decomposed.replace(decomposed.find("\u00fc"), 2, "u\u0308");
  EXPECT_EQ(crypto_text(unwrap_master_key(decomposed, wrapped)), kWrongPassphrase) << "normalisation";
}

TEST(MasterKey, CreatedKeyOpensOnlyWithItsPassphrase) {
  auto wrapped = create_wrapped_key("");  // the empty passphrase is a passphrase
  ASSERT_TRUE(wrapped.ok());
  EXPECT_EQ(wrapped->ciphertext.size(), 48u);
  const std::string text = serialize_wrapped_key(*wrapped);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
  EXPECT_EQ(text.front(), '{');
  EXPECT_EQ(text.back(), '}');

  auto key = unwrap_master_key("", *wrapped);
  ASSERT_TRUE(key.ok());
  EXPECT_NE(*key, MasterKey()) << "the key is random, not zeros";
  EXPECT_EQ(crypto_text(unwrap_master_key("x", *wrapped)), kWrongPassphrase);
}

TEST(MasterKey, ChangedSaltFailsAsWrongPassphrase) {
  auto wrapped = fixture_wrapped_key();
  wrapped.argon2_salt[31] ^= 0x01;
  EXPECT_EQ(crypto_text(unwrap_master_key(testdata::kFixturePassphrase, wrapped)), kWrongPassphrase);
}

TEST(MasterKey, EveryChangedNonceOrCiphertextByteFails) {
  const auto wrapping_key = fixture_wrapping_key();
  const auto wrapped = fixture_wrapped_key();
  ASSERT_TRUE(open_wrapped_key(wrapping_key, wrapped).ok());
  for (std::size_t i = 0; i < wrapped.nonce.size(); ++i) {
    auto tampered = wrapped;
    tampered.nonce[i] ^= 0x01;
    EXPECT_EQ(crypto_text(open_wrapped_key(wrapping_key, tampered)), kWrongPassphrase) << "nonce byte " << i;
  }
  for (std::size_t i = 0; i < wrapped.ciphertext.size(); ++i) {
    auto tampered = wrapped;
    tampered.ciphertext[i] ^= 0x01;
    EXPECT_EQ(crypto_text(open_wrapped_key(wrapping_key, tampered)), kWrongPassphrase) << "ciphertext byte " << i;
  }
  for (std::size_t length : {0u, 15u, 16u, 47u}) {
    auto shortened = wrapped;
    shortened.ciphertext.resize(length);
    EXPECT_EQ(crypto_text(open_wrapped_key(wrapping_key, shortened)), kWrongPassphrase) << length << " bytes";
  }
}

TEST(MasterKey, AuthenticKeyOfWrongLengthIsRefused) {
  const auto wrapping_key = fixture_wrapping_key();
  // The fixture holds an authentic seal of 33 bytes; a 31-byte one is sealed here under the same wrapping key.
  EXPECT_EQ(crypto_text(open_wrapped_key(wrapping_key, fixture_wrapped_key("sync-33-bytes.key"))),
            "unexpected master key length");
  auto wrapped = fixture_wrapped_key();
  std::vector<std::uint8_t> short_key(31, 0x42);
  wrapped.ciphertext.assign(31 + kXChaChaTagSize, 0);
  xchacha20poly1305_seal(wrapping_key, wrapped.nonce, short_key, {}, wrapped.ciphertext);
  EXPECT_EQ(crypto_text(open_wrapped_key(wrapping_key, wrapped)), "unexpected master key length");
}

TEST(MasterKey, WrapsOfOneKeyDiffer) {
  MasterKey key;
  fill_random(key.span());
  auto a = wrap_master_key("pass", key);
  auto b = wrap_master_key("pass", key);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(a->argon2_salt, b->argon2_salt);
  EXPECT_NE(a->nonce, b->nonce);
  EXPECT_NE(a->ciphertext, b->ciphertext);
}

}  // namespace
}  // namespace vault_sync
