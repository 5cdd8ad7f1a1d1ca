#include "files/utf8_text.h"

#include <gtest/gtest.h>

namespace velmora::files {
namespace {

// The repair itself is the sync library's (records/utf8); what is the host's own is the byte-order mark.
TEST(DecodeUtf8Lossy, DropsOneLeadingMarkAndRepairsTheRest) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain", "h\xC3\xA9llo \xF0\x9F\x98\x80", "h\xC3\xA9llo \xF0\x9F\x98\x80"},
      {"byte-order mark", "\xEF\xBB\xBF# Note", "# Note"},
      {"mark only once", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"mark not at the start", "x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
      {"mark then ill-formed", "\xEF\xBB\xBF" "caf\xE9", "caf" + fffd},
      {"truncated mark", "\xEF\xBBx", fffd + "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_utf8_lossy(c.bytes), c.text) << c.name;
}

}  // namespace
}  // namespace velmora::files
