#pragma once
// Keeps a window on the embedded interface: only velmora://localhost loads; links the user follows to http,
// https, mailto and tel addresses open with the system when the window (by its label) is granted
// "opener.open_url"; every other navigation, and every new window (window.open, target="_blank"), is refused.

#include "platform/linux/shell_state.h"

namespace velmora::gtk {

void attach_navigation_lock(ShellRuntime& runtime, ShellWindow& window);

}  // namespace velmora::gtk
