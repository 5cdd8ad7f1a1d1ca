/*
 * Builds the URI byte by byte, copying unreserved characters and slashes and escaping the rest.
 */
#include "services/file_uri.h"

#include <cctype>

namespace velmora::services {

std::optional<std::string> file_uri_for_path(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    // Made unsigned so the shift gives an index from 0 to 15: byte 0xC3 yields 12 and 3, written
    // "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  return uri;
}

}  // namespace velmora::services
