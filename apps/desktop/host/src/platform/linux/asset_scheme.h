#pragma once
// Serves the embedded interface under velmora://localhost/ to the web views.

#include <webkit2/webkit2.h>

#include "config/app_context.h"

namespace velmora::gtk {

// Registers the "velmora" scheme on `web_context`. Requests for any other host than "localhost" fail like a
// missing file. `context` must outlive the web context.
void register_asset_scheme(WebKitWebContext* web_context, const AppContext& context);

}  // namespace velmora::gtk
