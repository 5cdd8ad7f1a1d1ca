/*
 * Follows a payload from building through QR text to wiping. A fixed key, fixed settings and a
 * fixed time make the expected values exact, while the vault is a real temporary folder because
 * its notes are counted on disk. The naming cases are plain strings and need no folders.
 */
#include "pairing/pairing_payload.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "support/base64url_reference.h"
#include "support/temp_vault.h"

namespace vault_sync {
namespace {

// Relies on ordered_json keeping the order of the text; the plain json type sorts its keys and
// would hide a changed field order.
std::vector<std::string> keys_in_order(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

MasterKey sample_key() {
  MasterKey key;
  // Each byte differs, from 0xA0 up to 0xBF, so a swapped or dropped byte shows in the hexadecimal
  // text.
  for (std::size_t i = 0; i < key.size(); ++i) key.data()[i] = static_cast<std::uint8_t>(0xA0 + i);
  return key;
}

const PairingR2Config kR2{"my-bucket", "acct", "AKID", "s3cr3t/+="};

TEST(PairingPayload, BuildsFromTheKeyTheSettingsAndTheVault) {
  testing::TempVault vault;
  vault.write("inbox/a.md", "a");
  vault.write(".velmora/b.md", "b");
  // The added "/" makes the path end in an empty component, which the name must skip. The note
  // under the dot folder counts too, hence 2.
  const PairingPayload payload = build_pairing_payload(sample_key(), kR2, vault.root().string() + "/", 1'700'000'000);
  EXPECT_EQ(payload.v, 1);
  EXPECT_EQ(payload.masterKey, "a0a589e1c46221796c3dafa6d4ebe802c0877f146a01663125035539575b6a6a");
  EXPECT_EQ(payload.r2, kR2);
  EXPECT_EQ(payload.vaultName, vault.root().filename().string());
  EXPECT_EQ(payload.noteCount, 2u);
  EXPECT_EQ(payload.expiresAt, 1'700'000'600);
}

TEST(PairingPayload, NamesTheVaultAfterItsLastFolder) {
  // The last two cases differ in encoding: C3 A9 is a valid two-byte sequence, while FF never
  // occurs in UTF-8.
  const std::pair<std::string, std::string> cases[] = {
      {"/home/u/My Vault", "My Vault"}, {"/home/u/My Vault/", "My Vault"}, {"/home/u/vault2//", "vault2"},
      {"/home/u/Notes/.", "Notes"},     {"/", "vault"},                    {"/home/u/..", "vault"},
      {"", "vault"},                    {"/home/u/caf\xC3\xA9", "caf\xC3\xA9"},
      {"/home/u/bad\xFF", "vault"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(pairing_vault_name(path), name) << path;
}

TEST(PairingPayload, QrDataIsTheCompactTextInUrlSafeBase64) {
  PairingPayload payload{1, std::string(64, 'f'), kR2, "Vault \"q\" \xE2\x9C\x93", 7, 1'700'000'600};
  const std::string qr = encode_pairing_payload(payload);
  EXPECT_EQ(qr.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos)
      << qr;
  const std::string text = testing::decode_base64url_unpadded(qr);
  // Unpadded length is 4n/3 rounded up: 4 bytes give (16 + 2) / 3 = 6 characters.
  EXPECT_EQ(qr.size(), (4 * text.size() + 2) / 3);
  EXPECT_EQ(text, serialize_pairing_payload(payload));
  const auto json = nlohmann::ordered_json::parse(text);
  EXPECT_EQ(keys_in_order(json),
            (std::vector<std::string>{"v", "masterKey", "r2", "vaultName", "noteCount", "expiresAt"}));
  EXPECT_EQ(keys_in_order(json["r2"]), (std::vector<std::string>{"bucket", "accountId", "accessKeyId", "secretKey"}));
  EXPECT_EQ(json["r2"]["secretKey"], "s3cr3t/+=");
  EXPECT_EQ(json["vaultName"], "Vault \"q\" \xE2\x9C\x93");
}

TEST(PairingPayload, WipingEmptiesEveryText) {
  PairingPayload payload{1, std::string(64, 'f'), kR2, "Vault", 7, 1};
  wipe_pairing_payload(payload);
  // The numbers 1, 7 and 1 must survive; only the texts become empty.
  EXPECT_EQ(payload, (PairingPayload{1, "", {}, "", 7, 1}));
}

}  // namespace
}  // namespace vault_sync
