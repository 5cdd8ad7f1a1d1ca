/*
 * Holds the codecs to known encodings and to the exact wording of their errors. Standard base64 is
 * checked in both directions, the URL-safe form by encoding alone, and hexadecimal with mixed
 * letter case. The failure tables matter as much as the successes, since they fix which error wins
 * when a text has more than one fault.
 */
#include "records/byte_codecs.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(Base64, EncodesStandardAlphabetWithPadding) {
  // RFC 4648 test vectors.
  const std::pair<std::string, std::string> vectors[] = {{"", ""},         {"f", "Zg=="},     {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},  {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64_encode(bytes_of(plain)), encoded);
    EXPECT_EQ(base64_decode(encoded).value(), bytes_of(plain)) << encoded;
  }
  // The bits regroup as 62, 63 and 60, so this input reaches both symbols outside letters and
  // digits.
  EXPECT_EQ(base64_encode(Bytes{0xFB, 0xFF}), "+/8=");
}

TEST(Base64, DecodesStrictly) {
  // "Zm9vY===" shows the length check coming before the padding check. In the last two cases the
  // padding is right, but the final symbol has unused bits set.
  const std::pair<std::string, std::string> cases[] = {
      {"Zm9v YmFy", "Invalid symbol 32, offset 4."},
      {"Zm9v\nYmFy", "Invalid symbol 10, offset 4."},
      {"Zm9-", "Invalid symbol 45, offset 3."},
      {"Zm=v", "Invalid symbol 61, offset 2."},
      {"Zm9vY", "Invalid input length: 5"},
      {"Zm9vY===", "Invalid input length: 5"},
      {"Zg", "Invalid padding"},
      {"Zg=", "Invalid padding"},
      {"Zm8", "Invalid padding"},
      {"Zm9v=", "Invalid symbol 61, offset 4."},
      {"Zm8==", "Invalid symbol 61, offset 4."},
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zm9=", "Invalid last symbol 57, offset 2."},
  };
  for (const auto& [text, message] : cases) {
    auto decoded = base64_decode(text);
    // ASSERT leaves the test here, so error() is not asked of a successful result.
    ASSERT_FALSE(decoded.ok()) << text;
    EXPECT_EQ(decoded.error(), message) << text;
  }
}

TEST(Base64Url, UsesTheUrlSafeAlphabetWithoutPadding) {
  // RFC 4648 vectors with the padding dropped, and the two symbols where the alphabets differ.
  const std::pair<std::string, std::string> vectors[] = {{"", ""},          {"f", "Zg"},         {"fo", "Zm8"},
                                                         {"foo", "Zm9v"},   {"foob", "Zm9vYg"},  {"fooba", "Zm9vYmE"},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) EXPECT_EQ(base64url_encode_unpadded(bytes_of(plain)), encoded);
  // The same bytes as in the standard test, where they give "+/8=".
  EXPECT_EQ(base64url_encode_unpadded(Bytes{0xFB, 0xFF}), "-_8");
}

TEST(Hex, EncodesLowerAndDecodesEitherCase) {
  EXPECT_EQ(hex_encode(Bytes{0x00, 0xAB, 0xff, 0x10}), "00abff10");
  EXPECT_EQ(hex_decode("00AbfF10").value(), (Bytes{0x00, 0xAB, 0xFF, 0x10}));
  EXPECT_EQ(hex_decode("").value(), Bytes{});
  // In the last case the two bytes of one accented letter are quoted together, and the position
  // counts bytes.
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "Odd number of digits"},
      {"0g", "Invalid character 'g' at position 1"},
      {"zz", "Invalid character 'z' at position 0"},
      {"00\xC3\xA9", "Invalid character '\xC3\xA9' at position 2"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(hex_decode(text).error(), message) << text;
  EXPECT_EQ(hex_decode_fixed("0011", 3).error(), "wrong length for fixed array");
  // Empty text is valid hexadecimal for zero bytes, so it is the length comparison that fails
  // here.
  EXPECT_EQ(hex_decode_fixed("", 1).error(), "wrong length for fixed array");
}

}  // namespace
}  // namespace vault_sync
