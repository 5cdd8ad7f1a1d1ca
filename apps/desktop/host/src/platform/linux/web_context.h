#pragma once
// The one web context both windows share: persistent website data (local storage) under the user's XDG data and
// cache folders named by the application identifier, and the velmora:// scheme registered as secure.

#include <string>

#include <webkit2/webkit2.h>

namespace velmora::gtk {

// A new context (the caller owns the reference). With `automation`, WebDriver may drive its views.
WebKitWebContext* make_web_context(const std::string& identifier, bool automation);

}  // namespace velmora::gtk
