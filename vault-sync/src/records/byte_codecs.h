#pragma once
// Byte fields as text: fixed-size bytes as hexadecimal, variable bytes as standard base64 with padding, and text
// meant for a URL or a QR code as URL-safe base64 without padding. The
// decoders are strict and fail with the texts other devices' readers give, so a record that one device refuses
// is refused everywhere.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/result.h"

namespace vault_sync {

using Bytes = std::vector<std::uint8_t>;

// Two lower-case digits per byte, high half first.
std::string hex_encode(std::span<const std::uint8_t> bytes);

// Either case, also mixed. Failures: "Odd number of digits"; "Invalid character 'g' at position 10" (the first
// bad character in text order, position in bytes from 0); a result of other than `expected_length` bytes (when
// given): "wrong length for fixed array".
Result<Bytes, std::string> hex_decode(std::string_view text);
Result<Bytes, std::string> hex_decode_fixed(std::string_view text, std::size_t expected_length);

// Standard alphabet (A–Z a–z 0–9 + /) with "=" padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);

// Strict standard base64: no character outside the alphabet, canonical padding, no unused bits set. Failures:
// "Invalid symbol {byte}, offset {n}.", "Invalid input length: {n}", "Invalid padding",
// "Invalid last symbol {byte}, offset {n}.". The empty text gives no bytes.
Result<Bytes, std::string> base64_decode(std::string_view text);

// URL-safe alphabet (A–Z a–z 0–9 - _), no "=" padding, no line breaks: n bytes give ceil(4n/3) characters. The
// result is written into storage reserved once, so a caller that zeroes it leaves no other copy behind.
std::string base64url_encode_unpadded(std::span<const std::uint8_t> bytes);

}  // namespace vault_sync
