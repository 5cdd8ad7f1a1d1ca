/*
 * Pins the written text of a wrapped key byte for byte, the forms the reader accepts, and the
 * message for each kind of bad input. sample_key and key_text give the same record as a struct and
 * as text, so the two sides can be compared directly.
 */
#include "records/wrapped_key.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

// Salt, nonce and ciphertext follow different patterns, so swapped fields would show. With kSalt
// and kNonce these must change together: the salt runs from A0 to BF, the nonce from 00 to 17 in
// hex.
WrappedKey sample_key(std::size_t ciphertext_length) {
  WrappedKey k;
  for (std::size_t i = 0; i < k.argon2_salt.size(); ++i) k.argon2_salt[i] = static_cast<std::uint8_t>(0xA0 + i);
  for (std::size_t i = 0; i < k.nonce.size(); ++i) k.nonce[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < ciphertext_length; ++i) k.ciphertext.push_back(static_cast<std::uint8_t>(255 - i));
  return k;
}

const std::string kSalt = "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf";
const std::string kNonce = "000102030405060708090a0b0c0d0e0f1011121314151617";

std::string key_text(const std::string& salt, const std::string& nonce, const std::string& ciphertext) {
  return "{\n  \"argon2_salt\": \"" + salt + "\",\n  \"nonce\": \"" + nonce + "\",\n  \"ciphertext\": \"" +
         ciphertext + "\"\n}";
}

TEST(WrappedKeyWriter, WritesFivePrettyLinesLowerCaseHexPaddedBase64) {
  const std::string text = serialize_wrapped_key(sample_key(48));
  const std::string ct48 = "//79/Pv6+fj39vX08/Lx8O/u7ezr6uno5+bl5OPi4eDf3t3c29rZ2NfW1dTT0tHQ";
  EXPECT_EQ(text, key_text(kSalt, kNonce, ct48));
  EXPECT_EQ(wrapped_key_from_json(text).value(), sample_key(48));
  // 48 bytes fill 16 groups of three and need no padding; 47 leave a last group of two, which ends
  // in one "=".
  const std::string text47 = serialize_wrapped_key(sample_key(47));
  EXPECT_NE(text47.find("\"ciphertext\": \"//79/Pv6+fj39vX08/Lx8O/u7ezr6uno5+bl5OPi4eDf3t3c29rZ2NfW1dTT0tE=\"\n}"),
            std::string::npos)
      << text47;
}

TEST(WrappedKeyReader, ReadsUpperCaseHexAndWritesItLower) {
  std::string upper = kSalt;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // White space after the closing brace is accepted, unlike the "x" in the failure table, and an
  // empty ciphertext is valid.
  auto read = wrapped_key_from_json(key_text(upper, kNonce, "") + "\n \r\t");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_TRUE(read->ciphertext.empty());
  EXPECT_EQ(serialize_wrapped_key(read.value()), key_text(kSalt, kNonce, ""));
  // The array form has no field names; "AAEC" decodes to the bytes 0, 1, 2.
  auto array = wrapped_key_from_json("[\"" + kSalt + "\",\"" + kNonce + "\",\"AAEC\"]");
  ASSERT_TRUE(array.ok()) << array.error();
  EXPECT_EQ(array->ciphertext, (std::vector<std::uint8_t>{0, 1, 2}));
}

TEST(WrappedKeyReader, FailsWithTheCodecsMessages) {
  std::string bad_char = kSalt;
  bad_char[10] = 'g';
  // 62 digits make 31 whole bytes, a wrong length, while 63 fail earlier as an odd count. A raw
  // newline is refused by the JSON string reader, but an escaped one reaches the base64 decoder as
  // symbol 10 at offset 3. "AB==" fails because `B` leaves a non-zero bit beyond the single byte
  // it helps encode.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {key_text(kSalt.substr(0, 62), kNonce, ""), "wrong length for fixed array"},
      {key_text(kSalt.substr(0, 63), kNonce, ""), "Odd number of digits"},
      {key_text(bad_char, kNonce, ""), "Invalid character 'g' at position 10"},
      {key_text(kSalt, kNonce, "AAE\nC"), "control character (\\u0000-\\u001F) found while parsing a string"},
      {key_text(kSalt, kNonce, "AAE\\nC"), "Invalid symbol 10, offset 3."},
      {key_text(kSalt, kNonce, "AA"), "Invalid padding"},
      {key_text(kSalt, kNonce, "AB=="), "Invalid last symbol 66, offset 1."},
      {key_text(kSalt, kNonce, "AAAAA"), "Invalid input length: 5"},
      {key_text(kSalt, kNonce, "AA=A"), "Invalid symbol 61, offset 2."},
      {key_text(kSalt, kNonce, "AAAA="), "Invalid symbol 61, offset 4."},
      {key_text(kSalt, kNonce, "") + "x", "trailing characters"},
      {"{\"argon2_salt\":1}", "invalid type: integer `1`, expected a string"},
      {"{\"argon2_salt\":\"" + kSalt + "\",\"nonce\":\"" + kNonce + "\",\"ciphertext\":2}",
       "invalid type: integer `2`, expected base64 string"},
      {"{\"argon2_salt\":\"" + kSalt + "\",\"nonce\":\"" + kNonce + "\"}", "missing field `ciphertext`"},
      {"[\"" + kSalt + "\",\"" + kNonce + "\"]", "invalid length 2, expected struct WrappedKey with 3 elements"},
      {"[]", "invalid length 0, expected struct WrappedKey with 3 elements"},
      {"true", "invalid type: boolean `true`, expected struct WrappedKey"},
  };
  for (const auto& c : cases) {
    auto read = wrapped_key_from_json(c.text);
    // This must stop the test on success, since error() is read next.
    ASSERT_FALSE(read.ok()) << c.text;
    // The position is cut off so that the table holds only the message; the next check makes sure
    // it was there.
    EXPECT_EQ(read.error().substr(0, read.error().find(" at line ")), c.message) << c.text;
    EXPECT_NE(read.error().find(" at line "), std::string::npos) << read.error();
  }
}

}  // namespace
}  // namespace vault_sync
