#pragma once
// WebDriver support for the end-to-end tests, enabled only by --automation: answers the driver's request for a
// browsing context with the main window's view.

#include "platform/linux/shell_state.h"

namespace velmora::gtk {

// Connects the web context's automation-started handler. Call only when automation is allowed.
void attach_automation(ShellRuntime& runtime);

}  // namespace velmora::gtk
