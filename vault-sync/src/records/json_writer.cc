#include "records/json_writer.h"

#include "records/utf8.h"

namespace vault_sync::json {

void append_string(std::string& out, std::string_view raw) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Written straight from `raw` when it is valid UTF-8 already, as nearly every text is: no copy of it is left
  // behind in freed memory (the secrets of a pairing payload among them).
  std::string repaired;
  if (!is_valid_utf8(raw)) repaired = to_valid_utf8(raw);
  const std::string_view valid = repaired.empty() ? raw : std::string_view(repaired);
  out.push_back('"');
  for (const char ch : valid) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

void append_key(std::string& out, std::string_view key) {
  append_string(out, key);
  out.push_back(':');
}

void append_u64(std::string& out, std::uint64_t value) { out += std::to_string(value); }
void append_i64(std::string& out, std::int64_t value) { out += std::to_string(value); }

}  // namespace vault_sync::json
