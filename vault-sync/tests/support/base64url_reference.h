#pragma once
// A decoder of URL-safe base64 without padding (RFC 4648 section 5), written apart from the product's encoder so
// that tests of the QR data check it against a second reading. Header-only.

#include <stdexcept>
#include <string>
#include <string_view>

namespace vault_sync::testing {

// The bytes of `text`; throws on a character outside the alphabet.
inline std::string decode_base64url_unpadded(std::string_view text) {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const std::size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) throw std::invalid_argument("not URL-safe base64: " + std::string(1, c));
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

}  // namespace vault_sync::testing
