/*
 * Checks the keychain functions against an in-memory credential store. Keys go in through the
 * functions and are read back with peek, or text is planted directly to see how loading judges it.
 * The cases cover exact path matching, malformed secrets, repeated deletion and errors handed on
 * from the store.
 */
#include "keys/keychain.h"

#include <gtest/gtest.h>

#include <numeric>

#include "platform/fake/memory_credential_store.h"

namespace velmora {
namespace {

using fake::MemoryCredentialStore;
using vault_sync::MasterKey;

// Fills the key with consecutive byte values, so a swapped or lost byte shows. Starting at 0xa0 it
// runs to 0xbf, which is the text in kCountingHex.
MasterKey counting_key(std::uint8_t first) {
  std::array<std::uint8_t, 32> bytes;
  std::iota(bytes.begin(), bytes.end(), first);
  return MasterKey(bytes);
}

const std::string kCountingHex = "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf";

TEST(Keychain, RemembersUnderTheVaultPathAsSent) {
  MemoryCredentialStore store;
  ASSERT_TRUE(store_keychain_key(store, "/home/me/vault", counting_key(0xa0)).ok());
  EXPECT_EQ(store.peek("velmora-sync", "/home/me/vault"), kCountingHex);

  auto loaded = load_keychain_key(store, "/home/me/vault");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  ASSERT_TRUE(loaded->has_value());
  EXPECT_EQ(**loaded, counting_key(0xa0));

  // A trailing slash, other separators or a different letter case each make another account, so
  // nothing is found, and that is a success without a value.
  for (const char* other : {"/home/me/vault/", "\\home\\me\\vault", "/home/me/Vault"}) {
    auto missing = load_keychain_key(store, other);
    ASSERT_TRUE(missing.ok()) << other;
    EXPECT_FALSE(missing->has_value()) << other;
  }
}

TEST(Keychain, EmptyPathLoadsNothingWithoutAskingTheStore) {
  MemoryCredentialStore store;
  store.plant("velmora-sync", "", kCountingHex);
  // Counted after planting, so only calls made by the load itself could change the number.
  const auto calls = store.call_count();
  auto loaded = load_keychain_key(store, "");
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(loaded->has_value());
  EXPECT_EQ(store.call_count(), calls);
}

// Length is judged at two levels: 62 and 66 digits decode to 31 and 33 bytes and fail the key's
// size check, while 63 digits fail in the decoder. The added newline makes 65 characters, and the
// odd count is reported before the bad character. Upper-case digits load as the same key.
TEST(Keychain, StoredTextMustBeThirtyTwoBytesOfHex) {
  const struct {
    std::string secret;
    const char* result;  // nullptr: loads
  } cases[] = {
      {kCountingHex.substr(0, 62), "keychain: stored key has wrong length"},
      {kCountingHex + "00", "keychain: stored key has wrong length"},
      {"", "keychain: stored key has wrong length"},
      {kCountingHex.substr(0, 63), "Odd number of digits"},
      {"zz" + kCountingHex.substr(2), "Invalid character 'z' at position 0"},
      {kCountingHex + "\n", "Odd number of digits"},
      {"A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF", nullptr},
  };
  for (const auto& c : cases) {
    MemoryCredentialStore store;
    store.plant("velmora-sync", "/v", c.secret);
    auto loaded = load_keychain_key(store, "/v");
    if (c.result == nullptr) {
      ASSERT_TRUE(loaded.ok()) << c.secret;
      EXPECT_EQ(**loaded, counting_key(0xa0));
    } else {
      ASSERT_FALSE(loaded.ok()) << c.secret;
      EXPECT_EQ(loaded.error(), c.result) << c.secret;
    }
  }
}

TEST(Keychain, DeleteTwiceSucceedsAndStoreFailuresPassThrough) {
  MemoryCredentialStore store;
  ASSERT_TRUE(store_keychain_key(store, "/v", counting_key(1)).ok());
  EXPECT_TRUE(delete_keychain_key(store, "/v").ok());
  // The entry is already gone here, and removing nothing still counts as success.
  EXPECT_TRUE(delete_keychain_key(store, "/v").ok());
  EXPECT_EQ(store.entry_count(), 0u);

  store.fail_with("Couldn't access platform secure storage: no bus");
  EXPECT_EQ(load_keychain_key(store, "/v").error(), "Couldn't access platform secure storage: no bus");
  EXPECT_EQ(store_keychain_key(store, "/v", counting_key(1)).error(), "Couldn't access platform secure storage: no bus");
  EXPECT_EQ(delete_keychain_key(store, "/v").error(), "Couldn't access platform secure storage: no bus");
}

}  // namespace
}  // namespace velmora
