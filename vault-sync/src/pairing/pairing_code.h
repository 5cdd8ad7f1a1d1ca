#pragma once
// The one-use code of a pairing offer: six characters of the Base32 alphabet (upper-case letters and the digits 2
// to 7, never 0, 1, 8, 9 or a lower-case letter), 2^30 codes in all. The same text is shown to the user and asked
// for by the offer's endpoint. Thread-safe.

#include <string>
#include <string_view>

namespace vault_sync {

inline constexpr std::string_view kPairingCodeAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
inline constexpr std::size_t kPairingCodeLength = 6;

// Six characters, each drawn uniformly and independently from the operating system's secure random generator.
std::string generate_pairing_code();

// Whether `presented` is exactly `code`, byte for byte (no trimming, no change of case). Takes the same time
// whichever characters differ, so a caller cannot learn the code a character at a time.
bool pairing_codes_equal(std::string_view presented, std::string_view code);

}  // namespace vault_sync
