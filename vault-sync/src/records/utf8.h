#pragma once
// UTF-8 checks shared by the JSON reader, the writers and the path rules.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vault_sync {

// Length of the well-formed UTF-8 prefix of `bytes` (bytes.size() when all of it is well-formed).
std::size_t valid_utf8_prefix(std::string_view bytes);

inline bool is_valid_utf8(std::string_view bytes) { return valid_utf8_prefix(bytes) == bytes.size(); }

// `bytes` with every ill-formed sequence replaced by U+FFFD (one per maximal ill-formed subpart).
std::string to_valid_utf8(std::string_view bytes);

// Describes the first ill-formed sequence, e.g. "invalid utf-8 sequence of 1 bytes from index 3"; none when valid.
std::optional<std::string> describe_utf8_error(std::string_view bytes);

// Appends the UTF-8 encoding of the code point `cp`. Precondition: cp <= 0x10FFFF.
void append_utf8(std::string& out, std::uint32_t cp);

// Byte length of the Unicode white-space character at the start of `text` (0 when there is none).
std::size_t leading_unicode_space(std::string_view text);

// `text` without Unicode white space at either end. Precondition: `text` is valid UTF-8.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace vault_sync
