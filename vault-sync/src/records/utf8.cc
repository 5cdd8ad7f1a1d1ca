/*
 * Finds where a byte string stops being well-formed UTF-8, and repairs, describes, trims or
 * encodes text. sequence_length judges one sequence; valid_utf8_prefix steps over good ones until
 * the first failure, and describe_utf8_error judges that index again to learn how long the bad
 * part is. to_valid_utf8 runs the same loop but goes on past each bad part. No function keeps
 * state between calls.
 */
#include "records/utf8.h"

namespace vault_sync {
namespace {

// Length of the well-formed sequence starting at bytes[i], or 0 with `bad_len` set to the length of the maximal
// ill-formed subpart (at least 1) when it is not well-formed.
std::size_t sequence_length(std::string_view bytes, std::size_t i, std::size_t& bad_len) {
  // Plain char may be signed, so 0xE9 would compare as a negative number without this cast.
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char c = at(i);
  bad_len = 1;
  if (c < 0x80) return 1;
  std::size_t need;
  // These bounds hold for the second byte only. After E0 or F0 the raised `lo` shuts out overlong
  // forms, after ED the lowered `hi` shuts out surrogates, and after F4 it shuts out code points
  // above 0x10FFFF. ED A0 80 thus fails at k = 1 with bad_len 1.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < need; ++k) {
    // The k bytes accepted so far form the bad part: E2 82 at the end of the input stops at k = 2
    // with bad_len 2.
    if (i + k >= bytes.size()) { bad_len = k; return 0; }
    const unsigned char b = at(i + k);
    const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (b < l || b > h) { bad_len = k; return 0; }
  }
  return need;
}

}  // namespace

std::size_t valid_utf8_prefix(std::string_view bytes) {
  std::size_t i = 0, bad = 0;
  while (i < bytes.size()) {
    const std::size_t n = sequence_length(bytes, i, bad);
    if (n == 0) return i;
    i += n;
  }
  return i;
}

std::string to_valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  // A replacement takes three bytes, so a one-byte bad part grows the text by two; the spare 8
  // covers four of them before the string must grow.
  out.reserve(bytes.size() + 8);
  std::size_t i = 0, bad = 0;
  while (i < bytes.size()) {
    const std::size_t n = sequence_length(bytes, i, bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // `bad` is at least 1, so the loop always moves forward.
      i += bad;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

namespace {

constexpr std::string_view kWideSpaces[] = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80"};

bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

}  // namespace

std::size_t leading_unicode_space(std::string_view text) {
  if (text.empty()) return 0;
  if (is_ascii_space(static_cast<unsigned char>(text.front()))) return 1;
  for (const auto w : kWideSpaces)
    if (text.starts_with(w)) return w.size();
  return 0;
}

std::string_view trim_unicode_space(std::string_view text) {
  while (const std::size_t n = leading_unicode_space(text)) text.remove_prefix(n);
  while (!text.empty()) {
    if (is_ascii_space(static_cast<unsigned char>(text.back()))) {
      text.remove_suffix(1);
      continue;
    }
    bool trimmed = false;
    for (const auto w : kWideSpaces) {
      // In valid UTF-8 a match starts at a lead byte, so the cut cannot split another character.
      if (text.ends_with(w)) {
        text.remove_suffix(w.size());
        trimmed = true;
        break;
      }
    }
    if (!trimmed) break;
  }
  return text;
}

std::optional<std::string> describe_utf8_error(std::string_view bytes) {
  const std::size_t at = valid_utf8_prefix(bytes);
  if (at == bytes.size()) return std::nullopt;
  std::size_t bad = 0;
  // The call is known to return 0 here; only `bad` is wanted.
  sequence_length(bytes, at, bad);
  // A sequence cut off by the end of the input is incomplete rather than invalid.
  bool incomplete = at + bad >= bytes.size() && static_cast<unsigned char>(bytes[at]) >= 0xC2 &&
                    static_cast<unsigned char>(bytes[at]) <= 0xF4;
  if (incomplete) return "incomplete utf-8 byte sequence from index " + std::to_string(at);
  return "invalid utf-8 sequence of " + std::to_string(bad) + " bytes from index " + std::to_string(at);
}

// The lead byte carries the length mark and the top bits, each later byte six more bits: 0x20AC
// becomes E2 82 AC.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace vault_sync
