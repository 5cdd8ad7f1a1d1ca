#include "files/utf8_text.h"

#include <gtest/gtest.h>

namespace velmora::files {
namespace {

struct Case {
  const char* name;
  std::string bytes;
  std::string text;
};

TEST(DecodeUtf8Lossy, DropsTheMarkAndReplacesEachIllFormedSubsequenceOnce) {
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "h\xC3\xA9llo \xF0\x9F\x98\x80", "h\xC3\xA9llo \xF0\x9F\x98\x80"},
      {"byte-order mark", "\xEF\xBB\xBF# Note", "# Note"},
      {"mark only once", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"stray continuation", "a\x80z", "a" + fffd + "z"},
      {"latin-1 byte", "caf\xE9!", "caf" + fffd + "!"},
      {"truncated at end", "ab\xE2\x82", "ab" + fffd},
      {"truncated in middle", "\xE2\x82z", fffd + "z"},
      {"overlong", "\xC0\xAF", fffd + fffd},
      {"overlong three-byte", "\xE0\x80\xAF", fffd + fffd + fffd},
      {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"invalid lead", "\xFF", fffd},
      {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    const std::string decoded = decode_utf8_lossy(c.bytes);
    EXPECT_EQ(decoded, c.text) << c.name;
    EXPECT_TRUE(is_valid_utf8(decoded)) << c.name;
  }
}

TEST(IsValidUtf8, RejectsIllFormedText) {
  EXPECT_TRUE(is_valid_utf8("h\xC3\xA9"));
  EXPECT_FALSE(is_valid_utf8("\xC3"));
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));
}

TEST(WithoutCutSequence, DropsOnlyACharacterCutInTwo) {
  struct Case {
    std::string bytes;
    std::size_t kept;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\xC3\xA9", 3},              // a whole two-byte character
      {"a\xC3", 1},                  // its first byte only
      {"a\xE2\x82", 1},              // two of three bytes
      {"a\xE2\x82\xAC", 4},          // all three
      {"a\xF0\x9F\x98", 1},          // three of four
      {"a\xF0\x9F\x98\x80", 5},      // all four
      {"a\x80\x80\x80\x80", 5},      // stray continuation bytes are the decoder's business
      {"a\xFF", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(without_cut_sequence(c.bytes), c.kept) << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace velmora::files
