#pragma once
// Text that goes into script the host evaluates in a page is always passed as a JavaScript string literal, never
// spliced raw.

#include <string>
#include <string_view>

namespace velmora {

// A double-quoted JavaScript string literal holding `text` (UTF-8). Everything outside printable ASCII is written
// as \uXXXX (so U+2028 and U+2029, which end a line in older script parsers, are escaped too), as are quotes,
// backslashes and "<", so the literal is safe anywhere in a script. Invalid UTF-8 becomes U+FFFD.
std::string js_string_literal(std::string_view text);

}  // namespace velmora
