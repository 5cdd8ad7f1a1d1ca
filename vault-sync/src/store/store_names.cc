/*
 * Tests whether a text has the form of a DNS label, a bucket name or an object key, by its
 * characters alone and without any lookup. The functions keep no state and refuse at the first
 * broken rule. Characters are compared by ASCII range, so the locale has no influence.
 */
#include "store/store_names.h"

namespace vault_sync {
namespace {

bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_lower_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool looks_like_ipv4(std::string_view text) {
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty() || part.size() > 3) return false;
    for (const char c : part)
      if (c < '0' || c > '9') return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

}  // namespace

bool is_dns_label(std::string_view text) {
  // The empty test must come first, since `front` and `back` need a character.
  if (text.empty() || text.size() > 63 || text.front() == '-' || text.back() == '-') return false;
  for (const char c : text)
    if (!is_letter_or_digit(c) && c != '-') return false;
  return true;
}

bool is_valid_bucket_name(std::string_view text) {
  if (text.size() < 3 || text.size() > 63) return false;
  if (!is_lower_or_digit(text.front()) || !is_lower_or_digit(text.back())) return false;
  for (const char c : text)
    if (!is_lower_or_digit(c) && c != '.' && c != '-') return false;
  if (text.find("..") != std::string_view::npos || text.find(".-") != std::string_view::npos ||
      text.find("-.") != std::string_view::npos)
    return false;
  return !looks_like_ipv4(text);
}

bool is_safe_object_key(std::string_view key) {
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = key.find('/', start);
    const std::string_view segment = key.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // An empty segment also covers an empty key and a leading, trailing or doubled slash: "a//b"
    // splits into "a", "" and "b".
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace vault_sync
