#include "sync/unsafe_path.h"

#include <cstdio>

#include "records/quoted_text.h"

namespace vault_sync {
namespace {

// Quotes `text` the way error texts show paths: backslash escapes for "\" and the double quote, \t \r \n \0 for
// those controls, and \u{hex} for any other control character.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

SyncError unsafe_remote_path(const std::string& path) {
  const std::size_t shown = cut_point(path, kQuotedValueBytes);
  return SyncError::manifest("unsafe path in remote manifest: " + quoted(path.substr(0, shown)) +
                             (shown < path.size() ? cut_note(path.size()) : std::string()));
}

}  // namespace vault_sync
