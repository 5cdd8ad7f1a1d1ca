#pragma once
// Instants in UTC to the nanosecond, and their RFC 3339 text. The text travels to other devices inside manifest
// entries, so the written form is exact: "2025-01-02T03:04:05Z", with a fraction of three, six or nine digits
// only when the nanoseconds need it, and always "Z". The reader is lenient the way other devices' readers are
// (any offset, "t" or a blank between date and time, "UTC"), converting to UTC.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/result.h"

namespace vault_sync {

struct UtcTime {
  std::int64_t seconds = 0;     // since 1970-01-01T00:00:00Z, negative before
  std::uint32_t nanos = 0;      // 0 to 999,999,999

  // The system clock at its full resolution.
  static UtcTime now();

  friend auto operator<=>(const UtcTime&, const UtcTime&) = default;
};

// Years from -262143 to 262142 are representable; readers refuse others with "input is out of range".
inline constexpr std::int64_t kMinUtcYear = -262143;
inline constexpr std::int64_t kMaxUtcYear = 262142;

// RFC 3339 in UTC: year as four digits (sign and at least four digits outside 0–9999), fraction by the rule
// above, "Z". Precondition: the year lies in the representable range.
std::string format_utc_time(UtcTime time);

// The calendar date of `time` as "%Y-%m-%d".
std::string format_utc_date(UtcTime time);

// Reads an RFC 3339 date and time. Failures are the date parser's texts: "input is out of range", "no possible
// date and time matching input", "input is not enough for unique date and time", "input contains invalid
// characters", "premature end of input", "trailing input". Fraction digits beyond nine are dropped.
Result<UtcTime, std::string> parse_utc_time(std::string_view text);

// Days since 1970-01-01 for a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day);
void civil_from_days(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day);

}  // namespace vault_sync
