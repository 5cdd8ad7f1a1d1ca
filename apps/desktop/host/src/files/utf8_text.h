#pragma once
// Turning a file's bytes into text that is always valid UTF-8: the JSON writer of the bridge refuses anything else,
// and nothing read from disk may stop a call from being answered.

#include <string>
#include <string_view>

namespace velmora::files {

// `bytes` decoded as UTF-8: a leading byte-order mark (EF BB BF) is dropped, and every maximal ill-formed
// subsequence becomes one U+FFFD (`vault_sync::to_valid_utf8`). Valid input comes back unchanged apart from the
// mark.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace velmora::files
