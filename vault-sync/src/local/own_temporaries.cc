/*
 * Builds the names of temporary files and recognises them again. Making and testing a current name
 * use the same marker, ending and length, so the two cannot drift apart; `has_form` does the
 * matching for the current form and for both earlier ones.
 */
#include "local/own_temporaries.h"

#include <algorithm>

#include "records/uuid.h"

namespace vault_sync {
namespace {

constexpr std::string_view kMarker = ".velmora-";
constexpr std::string_view kEnd = ".tmp";
constexpr std::size_t kUnique = 8;

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool is_letter_or_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether `name` is "." + at least one byte + `before` + 8 characters that `allowed` accepts + `after`.
template <class Allowed>
bool has_form(std::string_view name, std::string_view before, std::string_view after, const Allowed& allowed) {
  const std::size_t tail = before.size() + kUnique + after.size();
  // For ".a.velmora-0123abcd.tmp" the tail is 9 + 8 + 4 = 21 bytes, and with the dot and one byte
  // of name the least length is 23, exactly what this name has.
  if (name.size() < 2 + tail || name.front() != '.' || !name.ends_with(after)) return false;
  // Matching from the end lets the target's own name contain dots or even the marker.
  const std::string_view rest = name.substr(name.size() - tail);
  if (!rest.starts_with(before)) return false;
  const std::string_view unique = rest.substr(before.size(), kUnique);
  return std::all_of(unique.begin(), unique.end(), allowed);
}

}  // namespace

std::string own_temporary_name(std::string_view target_name, std::string_view unique) {
  // At its longest the name has 1 + 200 + 21 = 222 bytes.
  return "." + std::string(target_name.substr(0, kTemporaryNameStemBytes)) + std::string(kMarker) +
         std::string(unique) + std::string(kEnd);
}

std::string own_temporary_name(std::string_view target_name) {
  // The first 8 characters of a UUID come before its first dash, so they are all hexadecimal
  // digits.
  return own_temporary_name(target_name, new_uuid_v4().substr(0, kUnique));
}

bool is_own_temporary_name(std::string_view file_name) {
  return has_form(file_name, kMarker, kEnd, is_hex_digit);
}

bool is_earlier_temporary_name(std::string_view file_name) {
  // A current name does not match the second form: the byte before its 8 digits is "-", not ".".
  return has_form(file_name, ".tmp-", "", is_hex_digit) || has_form(file_name, ".", kEnd, is_letter_or_digit);
}

}  // namespace vault_sync
