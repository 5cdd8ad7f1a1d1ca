/*
 * Converts between UTC instants and RFC 3339 text by way of day counts. Writing splits the seconds
 * into a day and a second of that day, and civil_from_days turns the day into a date. Reading
 * moves a Scanner over the text, checks the numbers, and gets the day count back from
 * days_from_civil before taking off the offset. Divisions that may meet negative values go through
 * floor_div, so an instant before 1970 lands in the day it belongs to.
 */
#include "records/utc_time.h"

#include <chrono>
#include <cstdio>

#include "records/utf8.h"

namespace vault_sync {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

const char* const kOutOfRange = "input is out of range";
const char* const kNotEnough = "input is not enough for unique date and time";
const char* const kInvalid = "input contains invalid characters";
const char* const kTooShort = "premature end of input";
const char* const kTooLong = "trailing input";

// Rounds down where C++ division rounds towards zero: -1 / 86400 is 0 with a remainder of the
// other sign, so 1 is taken off and the result is day -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must be 1 to 12, as it indexes the table; the parser checks the month before it calls this.
unsigned days_in_month(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// A cursor over the text with the parser's small steps; each step returns an error text or nullptr.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}
  bool empty() const { return s_.empty(); }
  std::string_view rest() const { return s_; }
  void advance(std::size_t n) { s_.remove_prefix(n); }

  void skip_space() {
    while (const std::size_t n = leading_unicode_space(s_)) s_.remove_prefix(n);
  }

  const char* literal(char c) {
    if (s_.empty()) return kTooShort;
    if (s_.front() != c) return kInvalid;
    s_.remove_prefix(1);
    return nullptr;
  }

  // Between `min` and `max` decimal digits.
  const char* number(std::size_t min, std::size_t max, std::int64_t& out) {
    if (s_.empty()) return kTooShort;
    std::size_t n = 0;
    out = 0;
    while (n < s_.size() && n < max && s_[n] >= '0' && s_[n] <= '9') {
      // Stops before the next step could overflow, which a signed year of up to 19 digits could
      // otherwise do.
      if (out > (INT64_MAX - 9) / 10) return kOutOfRange;
      out = out * 10 + (s_[n] - '0');
      ++n;
    }
    // Too few digits has two causes: another character stands in the way, or the text has ended.
    if (n < min) return n < s_.size() ? kInvalid : kTooShort;
    s_.remove_prefix(n);
    return nullptr;
  }

 private:
  // A view, not a copy: the text must outlive the scanner and what rest() returned.
  std::string_view s_;
};

}  // namespace

// Counts years from March, so that a leap day is the last day of its year, in eras of 400 years or
// 146097 days. For 1970-01-01 the year becomes 1969: era 4, year 369 of the era, day 306 of the
// year, day 135080 of the era. 4 * 146097 + 135080 is 719468, and taking that off gives 0.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& year, unsigned& month, unsigned& day) {
  z += 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters on the final day of an
  // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  // January and February end the March-based year, so they belong to the next calendar year.
  year = yoe + era * 400 + (month <= 2);
}

UtcTime UtcTime::now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  UtcTime t;
  // Rounding down keeps the nanoseconds from 0 to 999,999,999 even for a clock set before 1970.
  t.seconds = floor_div(ns, 1'000'000'000);
  t.nanos = static_cast<std::uint32_t>(ns - t.seconds * 1'000'000'000);
  return t;
}

std::string format_utc_date(UtcTime time) {
  std::int64_t year;
  unsigned month, day;
  civil_from_days(floor_div(time.seconds, kSecondsPerDay), year, month, day);
  char buf[48];
  if (year >= 0 && year <= 9999) {
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(year), month, day);
  } else {
    // The sign is written apart from the number, so the padding counts digits alone: year -1
    // becomes "-0001".
    std::snprintf(buf, sizeof buf, "%c%04lld-%02u-%02u", year < 0 ? '-' : '+',
                  static_cast<long long>(year < 0 ? -year : year), month, day);
  }
  return buf;
}

std::string format_utc_time(UtcTime time) {
  const std::int64_t days = floor_div(time.seconds, kSecondsPerDay);
  const std::int64_t secs = time.seconds - days * kSecondsPerDay;
  char buf[64];
  std::snprintf(buf, sizeof buf, "T%02lld:%02lld:%02lld", static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
  std::string out = format_utc_date(time) + buf;
  const std::uint32_t n = time.nanos;
  if (n != 0) {
    // Takes the shortest of three, six or nine digits that loses nothing: 1,500 ns is no whole
    // number of microseconds and becomes ".000001500".
    if (n % 1'000'000 == 0) std::snprintf(buf, sizeof buf, ".%03u", n / 1'000'000);
    else if (n % 1'000 == 0) std::snprintf(buf, sizeof buf, ".%06u", n / 1'000);
    else std::snprintf(buf, sizeof buf, ".%09u", n);
    out += buf;
  }
  out += 'Z';
  return out;
}

// Reads from left to right and checks the date and time ranges after the whole text is consumed,
// so a month of 13 followed by trailing text is reported as trailing input.
Result<UtcTime, std::string> parse_utc_time(std::string_view text) {
  Scanner s(text);
  const auto fail = [](const char* message) { return Result<UtcTime, std::string>(std::string(message)); };
  std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

  // Date: year (a sign allows more than four digits), "-", month, "-", day; white space before each "-".
  if (s.empty()) return fail(kTooShort);
  if (s.rest().front() == '+' || s.rest().front() == '-') {
    const bool negative = s.rest().front() == '-';
    s.advance(1);
    if (const char* e = s.number(1, 19, year)) return fail(e);
    if (negative) year = -year;
  } else if (const char* e = s.number(1, 4, year)) {
    return fail(e);
  }
  for (std::int64_t* field : {&month, &day}) {
    s.skip_space();
    if (const char* e = s.literal('-')) return fail(e);
    if (const char* e = s.number(1, 2, *field)) return fail(e);
  }
  if (s.empty()) return fail(kNotEnough);
  const char separator = s.rest().front();
  if (separator != 'T' && separator != 't' && separator != ' ') return fail(kInvalid);
  s.advance(1);

  // Time: hours ":" minutes ":" seconds, white space before each ":", an optional fraction.
  if (const char* e = s.number(1, 2, hour)) return fail(e);
  for (std::int64_t* field : {&minute, &second}) {
    s.skip_space();
    if (const char* e = s.literal(':')) return fail(e);
    if (const char* e = s.number(1, 2, *field)) return fail(e);
  }
  std::uint32_t nanos = 0;
  if (!s.empty() && s.rest().front() == '.') {
    s.advance(1);
    std::size_t digits = 0;
    const std::string_view r = s.rest();
    while (digits < r.size() && r[digits] >= '0' && r[digits] <= '9') {
      // Digits past the ninth are consumed but not counted, which truncates and does not round.
      if (digits < 9) nanos = nanos * 10 + (r[digits] - '0');
      ++digits;
    }
    if (digits == 0) return fail(r.empty() ? kTooShort : kInvalid);
    // Scales a short fraction up to nanoseconds: ".5" gives 5, then eight times ten, 500,000,000.
    for (std::size_t k = digits; k < 9; ++k) nanos *= 10;
    s.advance(digits);
  }
  s.skip_space();

  // Offset: "Z", "z", "UTC" in any case, or a sign with hours and minutes.
  std::int64_t offset_seconds = 0;
  if (s.empty()) return fail(kTooShort);
  const std::string_view r = s.rest();
  if (r.front() == 'Z' || r.front() == 'z') {
    s.advance(1);
  } else if (r.size() >= 3 && (r[0] | 0x20) == 'u' && (r[1] | 0x20) == 't' && (r[2] | 0x20) == 'c') {
    s.advance(3);
  } else {
    int sign;
    if (r.front() == '+') {
      sign = 1;
      s.advance(1);
    } else if (r.front() == '-') {
      sign = -1;
      s.advance(1);
    } else if (r.starts_with("\xE2\x88\x92")) {
      // These three bytes are the Unicode minus sign U+2212 in UTF-8.
      sign = -1;
      s.advance(3);
    } else {
      return fail(kInvalid);
    }
    std::int64_t oh = 0, om = 0;
    if (const char* e = s.number(2, 2, oh)) return fail(e);
    // The colon is optional, and white space may stand in its place: "+02:00", "+0200" and "+02
    // 00" are equal.
    if (!s.empty() && s.rest().front() == ':') s.advance(1);
    else s.skip_space();
    if (const char* e = s.number(2, 2, om)) return fail(e);
    if (om > 59 || oh > 23) return fail(kOutOfRange);
    offset_seconds = sign * (oh * 3600 + om * 60);
  }
  s.skip_space();
  if (!s.empty()) return fail(kTooLong);

  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    return fail(kOutOfRange);
  // Must precede the day arithmetic, which a year of many digits would overflow. The month is
  // already checked here, as days_in_month needs.
  if (year < kMinUtcYear || year > kMaxUtcYear) return fail(kOutOfRange);
  if (static_cast<unsigned>(day) > days_in_month(year, static_cast<unsigned>(month))) return fail(kOutOfRange);

  UtcTime t;
  // The offset is how far local time is ahead of UTC, so it is subtracted: 05:04:05+02:00 is
  // 03:04:05Z.
  t.seconds = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kSecondsPerDay +
              hour * 3600 + minute * 60 + second - offset_seconds;
  t.nanos = nanos;
  // The offset can carry a valid date out of the year range: the last second of year 262142 at
  // -01:00 falls in 262143, which format_utc_time does not accept.
  const std::int64_t min_seconds = days_from_civil(kMinUtcYear, 1, 1) * kSecondsPerDay;
  const std::int64_t max_seconds = days_from_civil(kMaxUtcYear + 1, 1, 1) * kSecondsPerDay - 1;
  if (t.seconds < min_seconds || t.seconds > max_seconds) return fail(kOutOfRange);
  return t;
}

}  // namespace vault_sync
