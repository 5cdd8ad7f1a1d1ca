#pragma once
// Which addresses the windows may show, and which leave the program for the system's handlers.

#include <string_view>

namespace velmora {

// The origin every window shows: the embedded interface.
inline constexpr std::string_view kEmbeddedOrigin = "velmora://localhost";

// True for "velmora://localhost" and anything beneath "velmora://localhost/" (not for look-alike hosts such as
// "velmora://localhost.example/" or "velmora://localhost@…").
bool is_embedded_uri(std::string_view uri);

enum class NavigationVerdict {
  Allow,           // the embedded interface: load it in the window
  OpenWithSystem,  // a link the user followed to an http, https, mailto or tel address: hand it to the system
  Refuse,          // anything else, including every window.open and every script-driven navigation away
};

// Decides a navigation to `uri` in the window labelled `window_label`. `user_clicked_link` says the navigation
// comes from the user clicking a link (in the window or with a target that would open a new one), not from script
// or a form. A link is opened with the system only from a window granted "opener.open_url"; in any other window
// it is refused.
NavigationVerdict decide_navigation(std::string_view window_label, std::string_view uri, bool user_clicked_link);

}  // namespace velmora
