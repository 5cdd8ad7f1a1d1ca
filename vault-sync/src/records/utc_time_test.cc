/*
 * Checks the written form of instants, the looser forms the reader accepts, and the exact message
 * for each kind of refused text. Most cases are spellings of one sample instant, so a failure
 * points at the spelling and not at the date.
 */
#include "records/utc_time.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

// 2025-01-02T03:04:05Z
constexpr std::int64_t kSample = 1735787045;

TEST(UtcTimeWriter, ChoosesTheFractionWidth) {
  // Trailing zeros within a group of three stay: 120,000,000 ns is ".120", and 123,456,700 ns
  // needs all nine digits.
  const std::pair<std::uint32_t, std::string> cases[] = {
      {0, "2025-01-02T03:04:05Z"},
      {120'000'000, "2025-01-02T03:04:05.120Z"},
      {5'000'000, "2025-01-02T03:04:05.005Z"},
      {2'000, "2025-01-02T03:04:05.000002Z"},
      {1'500, "2025-01-02T03:04:05.000001500Z"},
      {123'456'700, "2025-01-02T03:04:05.123456700Z"},
      {1, "2025-01-02T03:04:05.000000001Z"},
  };
  for (const auto& [nanos, text] : cases) EXPECT_EQ(format_utc_time({kSample, nanos}), text);
}

TEST(UtcTimeWriter, WritesYearsOutsideFourDigitsWithSign) {
  EXPECT_EQ(format_utc_time({days_from_civil(10000, 1, 1) * 86400, 0}), "+10000-01-01T00:00:00Z");
  EXPECT_EQ(format_utc_time({days_from_civil(-1, 12, 31) * 86400 + 1, 0}), "-0001-12-31T00:00:01Z");
  EXPECT_EQ(format_utc_time({days_from_civil(0, 1, 1) * 86400, 0}), "0000-01-01T00:00:00Z");
  // The nanoseconds count forward from the second even before 1970, so second -1 with 999,999,999
  // is the last nanosecond of 1969.
  EXPECT_EQ(format_utc_time({-1, 999'999'999}), "1969-12-31T23:59:59.999999999Z");
  EXPECT_EQ(format_utc_date({kSample, 0}), "2025-01-02");
}

TEST(UtcTimeReader, AcceptsTheTolerancesAndAppliesOffsets) {
  // Covers a blank or "t" as separator, an offset with a colon, a space or nothing between its
  // parts, the Unicode minus, white space before the separators, single digits and a signed year.
  // The twelve-digit fraction is cut to nine.
  const std::pair<std::string, UtcTime> cases[] = {
      {"2025-01-02T03:04:05Z", {kSample, 0}},
      {"2025-01-02 03:04:05z", {kSample, 0}},
      {"2025-01-02t03:04:05.5 UTC", {kSample, 500'000'000}},
      {"2025-01-02T03:04:05.123456789123Z", {kSample, 123'456'789}},
      {"2025-01-02T05:04:05+02:00", {kSample, 0}},
      {"2025-01-02T01:04:05-0200", {kSample, 0}},
      {"2025-01-02T01:04:05\xE2\x88\x92" "02 00", {kSample, 0}},
      {"2025 -01 -02T03 :04 :05Z  ", {kSample, 0}},
      {"2025-1-2T3:4:5Z", {kSample, 0}},
      {"+2025-01-02T03:04:05Z", {kSample, 0}},
  };
  for (const auto& [text, time] : cases) {
    auto read = parse_utc_time(text);
    ASSERT_TRUE(read.ok()) << text << ": " << read.error();
    EXPECT_EQ(read.value(), time) << text;
  }
  // A positive offset moves the time back: 03:04:05 at +02:00 is written as 01:04:05Z.
  EXPECT_EQ(format_utc_time(parse_utc_time("2025-01-02T03:04:05+02:00").value()), "2025-01-02T01:04:05Z");
}

TEST(UtcTimeReader, FailsWithTheDateParsersMessages) {
  // Text that stops early is "premature", but a date alone has its own message. February 30 passes
  // the check for day 31 and fails on the month's length; year 262143 is one past the last
  // accepted.
  const std::pair<std::string, std::string> cases[] = {
      {"2025-01-02T03:04:05", "premature end of input"},
      {"2025-01-02T03:04", "premature end of input"},
      {"", "premature end of input"},
      {"2025-01-02", "input is not enough for unique date and time"},
      {"2025-01-02X03:04:05Z", "input contains invalid characters"},
      {"2025/01/02T03:04:05Z", "input contains invalid characters"},
      {"2025-01-02T03:04:05Zx", "trailing input"},
      {"2025-13-02T03:04:05Z", "input is out of range"},
      {"2025-02-30T03:04:05Z", "input is out of range"},
      {"2025-01-02T24:04:05Z", "input is out of range"},
      {"2025-01-02T03:04:05+24:00", "input is out of range"},
      {"2025-01-02T03:04:05+01:60", "input is out of range"},
      {"+262143-01-01T00:00:00Z", "input is out of range"},
  };
  for (const auto& [text, message] : cases) {
    auto read = parse_utc_time(text);
    ASSERT_FALSE(read.ok()) << text;
    EXPECT_EQ(read.error(), message) << text;
  }
}

}  // namespace
}  // namespace vault_sync
