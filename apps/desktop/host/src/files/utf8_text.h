#pragma once
// Turning a file's bytes into text that is always valid UTF-8: the JSON writer of the bridge refuses anything else,
// and nothing read from disk may stop a call from being answered.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::files {

// The UTF-8 byte-order mark some editors put at the start of a text file.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// `bytes` decoded as UTF-8: a leading byte-order mark (EF BB BF) is dropped, and every maximal ill-formed
// subsequence becomes one U+FFFD (`vault_sync::to_valid_utf8`). Valid input comes back unchanged apart from the
// mark.
std::string decode_utf8_lossy(std::string_view bytes);

// `bytes` as decode_utf8_lossy gives them, with where they stop being UTF-8 as utf8_trouble tells it. Text that is
// UTF-8 throughout (nearly every note) is taken over as it is, without a copy; only the mark is dropped.
struct DecodedText {
  std::string text;
  std::optional<std::string> trouble;
};
DecodedText decode_utf8_text(std::string bytes);

// Where `bytes` (after a leading byte-order mark) stop being UTF-8, e.g. "invalid utf-8 sequence of 1 bytes from
// index 3"; none when they are UTF-8 throughout, so decode_utf8_lossy loses nothing of them.
std::optional<std::string> utf8_trouble(std::string_view bytes);

// The length of `bytes` without a last UTF-8 sequence that was cut short (its lead byte and the continuation bytes
// that follow it), so that text cut at a byte count does not end in half a character. Bytes that could never
// start a longer sequence are kept; decode_utf8_lossy deals with them.
std::size_t without_cut_sequence(std::string_view bytes);

}  // namespace velmora::files
