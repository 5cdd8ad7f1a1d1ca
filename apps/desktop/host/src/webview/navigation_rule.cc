/*
 * Sorts a navigation by address, then by cause, then by window: the embedded interface loads
 * whatever triggered it, and any other address leaves only as a clicked link, from a window
 * holding the grant, with one of four schemes.
 */
#include "webview/navigation_rule.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "services/permission_table.h"

namespace velmora {
namespace {

// Gives an empty text when there is no colon; that matches no accepted scheme, so such an address
// is refused.
std::string lower_scheme(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(uri.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

}  // namespace

bool is_embedded_uri(std::string_view uri) {
  if (!uri.starts_with(kEmbeddedOrigin)) return false;
  const auto rest = uri.substr(kEmbeddedOrigin.size());
  return rest.empty() || rest.front() == '/';
}

NavigationVerdict decide_navigation(std::string_view window_label, std::string_view uri, bool user_clicked_link) {
  if (is_embedded_uri(uri)) return NavigationVerdict::Allow;
  if (!user_clicked_link) return NavigationVerdict::Refuse;
  if (!services::windows_allowed("opener.open_url").contains(window_label)) return NavigationVerdict::Refuse;
  const auto scheme = lower_scheme(uri);
  if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel") {
    return NavigationVerdict::OpenWithSystem;
  }
  return NavigationVerdict::Refuse;
}

}  // namespace velmora
