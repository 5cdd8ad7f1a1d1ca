/*
 * Trims an address, refuses inner blanks, then admits it by scheme; the result keeps the caller's
 * spelling, since only a copy of the scheme is lowercased.
 */
#include "services/url_policy.h"

#include <array>
#include <cctype>

namespace velmora::services {
namespace {

// Without the cast, UTF-8 bytes above 0x7f would be negative where char is signed and count as
// blanks.
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

bool is_scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::optional<std::string> allowed_open_url(std::string_view url) {
  while (!url.empty() && is_c0_or_space(url.front())) url.remove_prefix(1);
  while (!url.empty() && is_c0_or_space(url.back())) url.remove_suffix(1);
  for (char c : url) {
    if (is_c0_or_space(c) || c == 0x7f) return std::nullopt;
  }
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url.front()))) {
    return std::nullopt;
  }
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    if (!is_scheme_char(c)) return std::nullopt;
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    if (rest.substr(0, 2) != "//") return std::nullopt;
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    const std::size_t at = authority.rfind('@');
    const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (host.empty() || host.front() == ':') return std::nullopt;
  } else if (scheme != "mailto" && scheme != "tel") {
    return std::nullopt;
  }
  return std::string(url);
}

}  // namespace velmora::services
