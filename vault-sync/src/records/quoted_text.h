#pragma once
// Values from outside (a path or key from the bucket, a text in a peer's record) quoted in error texts and log
// lines are cut to a bounded length: a hostile value of megabytes must not become an error text of megabytes that
// every report carries.

#include <cstddef>
#include <string>
#include <string_view>

namespace vault_sync {

// The most of one outside value an error text quotes.
inline constexpr std::size_t kQuotedValueBytes = 256;

// Where `text` is cut for `max_bytes`: its size when it fits, else the last start of a UTF-8 sequence at or before
// `max_bytes`.
std::size_t cut_point(std::string_view text, std::size_t max_bytes);
// What stands after a cut text of `size` bytes in all: "… (<size> bytes)".
std::string cut_note(std::size_t size);

// `text` unchanged when it has at most `max_bytes` bytes; otherwise its first bytes, at most `max_bytes` of them
// and never ending inside a UTF-8 sequence, followed by "… (<size> bytes)" with the whole text's size.
std::string cut_text(std::string_view text, std::size_t max_bytes);

// `cut_text` of an outside value for quoting: at most kQuotedValueBytes of it.
inline std::string quoted_value(std::string_view value) { return cut_text(value, kQuotedValueBytes); }

}  // namespace vault_sync
