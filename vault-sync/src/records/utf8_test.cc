/*
 * Checks the UTF-8 repair on a table of inputs, each with the exact text expected back, and checks
 * the validity test on both the input and the result.
 */
#include "records/utf8.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

// One U+FFFD per maximal ill-formed subpart: the repair every text read from outside goes through (listing pages,
// file names, the host's text files).
TEST(ToValidUtf8, ReplacesEachIllFormedSubpartOnceAndKeepsTheRest) {
  const std::string fffd = "\xEF\xBF\xBD";
  // The "invalid lead" literal is split because a hex escape takes in every hex digit after it,
  // including `b`. The NUL row gives its length, or the string would end at the NUL.
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain", "h\xC3\xA9llo \xE6\x97\xA5 \xF0\x9F\x98\x80", "h\xC3\xA9llo \xE6\x97\xA5 \xF0\x9F\x98\x80"},
      {"byte-order mark kept", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"stray continuation", "a\x80z", "a" + fffd + "z"},
      {"latin-1 byte", "caf\xE9!", "caf" + fffd + "!"},
      {"invalid lead", "a\xFF" "b", "a" + fffd + "b"},
      {"truncated at end", "ab\xE2\x82", "ab" + fffd},
      {"two-byte truncated at end", "a\xC3", "a" + fffd},
      {"truncated in middle", "\xE2\x82z", fffd + "z"},
      {"overlong", "\xC0\xAF", fffd + fffd},
      {"overlong three-byte", "\xE0\x80\xAF", fffd + fffd + fffd},
      {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    const std::string repaired = to_valid_utf8(c.bytes);
    EXPECT_EQ(repaired, c.text) << c.name;
    EXPECT_TRUE(is_valid_utf8(repaired)) << c.name;
    // A row whose text equals its bytes must count as valid input, and a row that changes as
    // invalid.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text) << c.name;
  }
}

}  // namespace
}  // namespace vault_sync
