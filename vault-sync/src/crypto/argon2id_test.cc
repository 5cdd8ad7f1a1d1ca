#include "crypto/argon2id.h"

#include <gtest/gtest.h>

#include <vector>

#include "crypto/key_derivation.h"
#include "crypto/testdata/fixtures.h"

namespace vault_sync {
namespace {

using testdata::from_hex;

// The Argon2id test vector of RFC 9106 (section 5.3): it exercises lanes, secret and associated data.
TEST(Argon2id, Rfc9106Vector) {
  const std::vector<std::uint8_t> password(32, 0x01), salt(16, 0x02), secret(8, 0x03), ad(12, 0x04);
  std::vector<std::uint8_t> tag(32);
  const std::string failure = argon2id_hash({.passes = 3, .memory_kib = 32, .lanes = 4},
                                            {.password = password, .salt = salt, .secret = secret, .associated_data = ad},
                                            tag);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(tag, from_hex("0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659"));
}

TEST(Argon2id, RefusalCarriesLibraryTextAndZeroesOutput) {
  const std::vector<std::uint8_t> password(8, 0x01), short_salt(4, 0x02);
  std::vector<std::uint8_t> tag(32, 0xAA);
  EXPECT_EQ(argon2id_hash({.passes = 1, .memory_kib = 32, .lanes = 4}, {.password = password, .salt = short_salt, .secret = {}, .associated_data = {}}, tag),
            "Salt is too short");
  EXPECT_EQ(tag, std::vector<std::uint8_t>(32, 0));
}

// The wrapping key with the real parameters (64 MiB, 3 passes, 4 lanes, 32-byte salt), checked against the
// reference command-line tool's output for the fixture. One slow run.
TEST(KeyDerivation, RealParametersMatchReferenceTool) {
  const auto salt = testdata::bytes_of("velmora-fixture-salt-0123456789a");
  ASSERT_EQ(salt.size(), kArgon2SaltSize);
  auto key = derive_wrapping_key(testdata::kFixturePassphrase, std::span<const std::uint8_t, 32>(salt.data(), 32));
  ASSERT_TRUE(key.ok());
  const auto expected = from_hex(testdata::read_fixture_text("wrapping-key.hex"));
  EXPECT_EQ(std::vector<std::uint8_t>(key->data(), key->data() + 32), expected);
}

}  // namespace
}  // namespace vault_sync
