#pragma once
// Pieces of the JSON text that every record writer shares: strings escaped the one way other devices expect, and
// integers in plain decimal. Writers build compact text by appending to a std::string; none of them can fail.

#include <cstdint>
#include <string>
#include <string_view>

namespace vault_sync::json {

// Appends `text` as a JSON string: the double quote and the backslash escaped, \b \t \n \f \r for those controls,
// every other control below 0x20 as \u00XX (lower-case hex), everything else (DEL, "/", non-ASCII) unchanged.
// Bytes that are not well-formed UTF-8 are written as U+FFFD so the output is always valid JSON.
void append_string(std::string& out, std::string_view text);

// Appends `"key":` (escaped like any string).
void append_key(std::string& out, std::string_view key);

void append_u64(std::string& out, std::uint64_t value);
void append_i64(std::string& out, std::int64_t value);

}  // namespace vault_sync::json
