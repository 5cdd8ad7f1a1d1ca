#include "webview/js_literal.h"

#include <nlohmann/json.hpp>

namespace velmora {

std::string js_string_literal(std::string_view text) {
  const std::string quoted =
      nlohmann::json(std::string(text)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  // The JSON writer leaves "<" alone; escaping it keeps "</script>" inert should the literal ever sit in markup.
  std::string out;
  out.reserve(quoted.size());
  for (char c : quoted) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace velmora
