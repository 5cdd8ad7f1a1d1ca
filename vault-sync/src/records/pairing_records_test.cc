/*
 * Checks the pairing payload's two texts, its JSON value form and its reader against each other.
 * Literal texts pin both key orders, the sorted writer is compared with the dump of the value
 * form, and what is written must read back equal. The failure cases mostly change one member of a
 * valid payload and expect the reader's exact message.
 */
#include "records/pairing_records.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

// The key is far shorter than 64 digits and the expiry is negative; both must pass, as the reader
// judges neither.
const PairingPayload kPayload{1, "00ff", {"b", "acc", "kid", "sec"}, "My Vault", 42, -5};

TEST(PairingRecords, CompactTextAndSortedValueBothReadBack) {
  const std::string compact = serialize_pairing_payload(kPayload);
  EXPECT_EQ(compact,
            "{\"v\":1,\"masterKey\":\"00ff\",\"r2\":{\"bucket\":\"b\",\"accountId\":\"acc\",\"accessKeyId\":\"kid\","
            "\"secretKey\":\"sec\"},\"vaultName\":\"My Vault\",\"noteCount\":42,\"expiresAt\":-5}");
  const std::string sorted = pairing_payload_to_value(kPayload).dump();
  EXPECT_EQ(sorted,
            "{\"expiresAt\":-5,\"masterKey\":\"00ff\",\"noteCount\":42,\"r2\":{\"accessKeyId\":\"kid\",\"accountId\":"
            "\"acc\",\"bucket\":\"b\",\"secretKey\":\"sec\"},\"v\":1,\"vaultName\":\"My Vault\"}");
  EXPECT_EQ(pairing_payload_from_json(compact).value(), kPayload);
  EXPECT_EQ(pairing_payload_from_json(sorted + "\n").value(), kPayload);
  // An r2 array is read in field order, bucket first. Version 2 and the non-hex key "zz" are taken
  // as they are.
  auto array_r2 = pairing_payload_from_json(
      R"({"v":2,"masterKey":"zz","r2":["b","acc","kid","sec"],"vaultName":"My Vault","noteCount":42,"expiresAt":-5})");
  ASSERT_TRUE(array_r2.ok()) << array_r2.error();
  EXPECT_EQ(array_r2->v, 2);
  EXPECT_EQ(array_r2->r2, kPayload.r2);
}

TEST(PairingRecords, TheSortedTextIsTheValueFormWritten) {
  PairingPayload odd = kPayload;
  odd.vaultName = "Notes \"quoted\" \\ tab\t line\n bell\x07 caf\xC3\xA9 \xE2\x9C\x93";
  // 0x1f is the highest control that needs escaping, and the slash must stay unescaped.
  odd.r2.secretKey = "/+=\x1f";
  odd.noteCount = UINT64_MAX;
  odd.expiresAt = INT64_MIN;
  for (const PairingPayload& p : {kPayload, odd}) {
    // Ties the hand-kept key order, the escaping and the number format to what nlohmann::json
    // writes.
    EXPECT_EQ(serialize_pairing_payload_sorted(p), pairing_payload_to_value(p).dump());
    EXPECT_EQ(pairing_payload_from_json(serialize_pairing_payload_sorted(p)).value(), p);
  }
}

TEST(PairingRecords, FailsWithTheReaderMessages) {
  // Replaces or adds one top-level member. The value is given as JSON text, so "1.0" stays a
  // floating point number and quotes make a string.
  const auto with = [](std::string_view key, std::string_view value) {
    nlohmann::json v = pairing_payload_to_value(kPayload);
    v[std::string(key)] = nlohmann::json::parse(value);
    return v.dump();
  };
  // Snake-case keys count as unknown, so accountId is reported missing. An array that is too short
  // fails by its length, while one of eight elements fails as trailing characters once the six
  // fields are read.
  const std::pair<std::string, std::string> cases[] = {
      {with("v", "256"), "invalid value: integer `256`, expected u8"},
      {with("v", "-1"), "invalid value: integer `-1`, expected u8"},
      {with("v", "1.0"), "invalid type: floating point `1.0`, expected u8"},
      {with("noteCount", "-1"), "invalid value: integer `-1`, expected u64"},
      {with("expiresAt", "9223372036854775808"), "invalid value: integer `9223372036854775808`, expected i64"},
      {with("expiresAt", "\"1\""), "invalid type: string \"1\", expected i64"},
      {with("r2", R"({"bucket":"b","account_id":"a","access_key_id":"k","secret_key":"s"})"),
       "missing field `accountId`"},
      {with("r2", R"(["b","a","k"])"), "invalid length 3, expected struct PairingR2Config with 4 elements"},
      {with("r2", "null"), "invalid type: null, expected struct PairingR2Config"},
      {R"({"v":1,"masterKey":"k","r2":["b","a","k","s"],"vaultName":"n","expiresAt":1})",
       "missing field `noteCount`"},
      {R"({"v":1,"v":1})", "duplicate field `v`"},
      {R"([1,"k",["b","a","k","s"],"n",1])", "invalid length 5, expected struct PairingPayload with 6 elements"},
      {R"([1,"k",["b","a","k","s"],"n",1,2,3])", "trailing characters"},
      {serialize_pairing_payload(kPayload) + " x", "trailing characters"},
      {"[]", "invalid length 0, expected struct PairingPayload with 6 elements"},
      {"\"p\"", "invalid type: string \"p\", expected struct PairingPayload"},
  };
  for (const auto& [text, message] : cases) {
    auto read = pairing_payload_from_json(text);
    ASSERT_FALSE(read.ok()) << text;
    // The position is cut off and the rest must match in full, not just at its start.
    EXPECT_EQ(read.error().substr(0, read.error().find(" at line ")), message) << text;
  }
  // The lowest 64-bit value is accepted, the counterpart of 9223372036854775808, one above the
  // highest, being refused above.
  auto negative = pairing_payload_from_json(with("expiresAt", "-9223372036854775808"));
  ASSERT_TRUE(negative.ok()) << negative.error();
  EXPECT_EQ(negative->expiresAt, INT64_MIN);
}

}  // namespace
}  // namespace vault_sync
