/*
 * Checks how long outside text is shortened, first through the cutting helpers and then through a
 * whole `SyncError`. The same 50 MiB run of 'p' is used at both levels, so a bound kept by the
 * helper but lost in the error text would show.
 */
#include "records/quoted_text.h"

#include <gtest/gtest.h>

#include "records/sync_error.h"

namespace vault_sync {
namespace {

TEST(QuotedText, LongTextsAreCutOnACharacterBoundaryAndSayTheirSize) {
  const struct {
    std::string text;
    std::size_t max;
    std::string expected;
  } cases[] = {
      {"", 4, ""},
      {"abcd", 4, "abcd"},
      {"abcde", 4, "abcd\u2026 (5 bytes)"},
      // "é" is two bytes: a cut inside it moves back before it.
      {"abc\u00e9", 4, "abc\u2026 (5 bytes)"},
      {"ab\u00e9x", 4, "ab\u00e9\u2026 (5 bytes)"},
      // A cut inside a four-byte sequence.
      {"a\U0001F600", 3, "a\u2026 (5 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(cut_text(c.text, c.max), c.expected) << c.text;
  EXPECT_EQ(quoted_value(std::string(50 * 1024 * 1024, 'p')),
            std::string(kQuotedValueBytes, 'p') + "\u2026 (52428800 bytes)");
}

TEST(QuotedText, AnErrorTextStaysBoundedWhateverItCarries) {
  const std::string detail = "File name too long (path: /v/" + std::string(50 * 1024 * 1024, 'p') + ")";
  const SyncError error = SyncError::io(std::make_error_code(std::errc::filename_too_long), detail);
  // The 64 bytes of slack cover what stands around the kept detail. Here that is "io: " (4 bytes)
  // and "… (52428830 bytes)" (20 bytes, as the ellipsis takes 3 in UTF-8), so 24 in all.
  EXPECT_LE(error.display().size(), kMaxErrorDetailBytes + 64);
  EXPECT_TRUE(error.display().starts_with("io: File name too long (path: /v/ppp"));
  EXPECT_TRUE(error.display().ends_with("\u2026 (" + std::to_string(detail.size()) + " bytes)"));
  EXPECT_EQ(error.io_code(), std::errc::filename_too_long);
  EXPECT_EQ(SyncError::store("HTTP 403: GET /k").display(), "store: HTTP 403: GET /k");
}

}  // namespace
}  // namespace vault_sync
