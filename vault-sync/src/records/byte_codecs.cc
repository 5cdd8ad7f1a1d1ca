/*
 * Converts bytes to hexadecimal and base64 text and back. Encoding is left to libsodium, whose
 * terminating NUL is cut off each time. Decoding is written out by hand so that each refusal
 * carries an exact message and offset. The two value functions map a character to its number, or
 * to -1 when it is outside the alphabet, and the decoders turn that -1 into an error.
 */
#include "records/byte_codecs.h"

#include <sodium.h>

namespace vault_sync {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The cast keeps bytes from 0x80 up from printing as negative numbers. A space at offset 4 gives
// "Invalid symbol 32, offset 4."
std::string symbol_message(std::string_view what, char c, std::size_t offset) {
  return std::string(what) + " " + std::to_string(static_cast<unsigned char>(c)) + ", offset " +
         std::to_string(offset) + ".";
}

}  // namespace

std::string hex_encode(std::span<const std::uint8_t> bytes) {
  // sodium_bin2hex also writes a terminating NUL, hence the extra byte that is popped afterwards.
  std::string out(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes.data(), bytes.size());
  out.pop_back();
  return out;
}

Result<Bytes, std::string> hex_decode(std::string_view text) {
  // Checking this first keeps text[i + 1] in range below, and makes the length error win over a
  // bad character.
  if (text.size() % 2 != 0) return std::string("Odd number of digits");
  Bytes out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = hex_value(text[i]), lo = hex_value(text[i + 1]);
    if (hi < 0 || lo < 0) {
      const std::size_t at = hi < 0 ? i : i + 1;
      // A character outside ASCII is shown as its whole UTF-8 sequence.
      std::size_t len = 1;
      const auto lead = static_cast<unsigned char>(text[at]);
      // The lead byte tells the length of the sequence, and substr clips one cut short by the end
      // of the text.
      if (lead >= 0xF0) len = 4;
      else if (lead >= 0xE0) len = 3;
      else if (lead >= 0xC0) len = 2;
      return "Invalid character '" + std::string(text.substr(at, len)) + "' at position " + std::to_string(at);
    }
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

Result<Bytes, std::string> hex_decode_fixed(std::string_view text, std::size_t expected_length) {
  auto bytes = hex_decode(text);
  if (!bytes.ok()) return bytes;
  if (bytes->size() != expected_length) return std::string("wrong length for fixed array");
  return bytes;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  // The length libsodium reports includes the NUL: one input byte gives 5, and the resize leaves
  // the 4 characters of "Zg==".
  const std::size_t size = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string out(size, '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(size - 1);
  return out;
}

std::string base64url_encode_unpadded(std::span<const std::uint8_t> bytes) {
  const std::size_t size = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  std::string out(size, '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(size - 1);
  return out;
}

Result<Bytes, std::string> base64_decode(std::string_view text) {
  // "=" may only fill the end of the text; a character outside the alphabet fails at once.
  std::size_t symbols = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=') {
      symbols = i;
      for (std::size_t k = i; k < text.size(); ++k) {
        // A character outside the alphabet after "=" is blamed itself, while a valid one puts the
        // blame on the first "=". So "Zm=v" reports 61 at offset 2, and "Zm=-" reports 45 at
        // offset 3.
        if (text[k] != '=') return symbol_message("Invalid symbol", base64_value(text[k]) < 0 ? text[k] : '=',
                                                  base64_value(text[k]) < 0 ? k : i);
      }
      break;
    }
    if (base64_value(text[i]) < 0) return symbol_message("Invalid symbol", text[i], i);
  }
  const std::size_t padding = text.size() - symbols;
  // One leftover symbol carries 6 bits, too few for a byte, so no padding could complete it.
  if (symbols % 4 == 1) return "Invalid input length: " + std::to_string(symbols);
  const std::size_t expected_padding = symbols % 4 == 0 ? 0 : 4 - symbols % 4;
  // Names the first "=" too many: "Zm8==" has 3 symbols and needs one "=", so the offset is 4.
  if (padding > expected_padding) return symbol_message("Invalid symbol", '=', symbols + expected_padding);
  if (padding < expected_padding) return std::string("Invalid padding");
  Bytes out;
  out.reserve(symbols / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < symbols; ++i) {
    // The scan above has already checked these symbols, so the value is never -1. For "Zm8", 25
    // and 38 make 1638; the top 8 bits are 102 and 6 stays behind. Then 6 * 64 + 60 = 444 gives
    // 111 and leaves 0.
    acc = (acc << 6) | static_cast<std::uint32_t>(base64_value(text[i]));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  // Leftover bits must be zero, or several texts would decode to the same bytes. "Zh==" leaves 1
  // and is refused, where "Zg==" leaves 0.
  if (bits > 0 && acc != 0) return symbol_message("Invalid last symbol", text[symbols - 1], symbols - 1);
  return out;
}

}  // namespace vault_sync
