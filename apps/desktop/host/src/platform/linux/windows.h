#pragma once
// Creates the two windows of the configuration with their web views, bridges and navigation locks.

#include "platform/linux/shell_state.h"
#include "records/result.h"

namespace velmora::gtk {

// Creates every window of `runtime.context` (`main` first: the others share its web process as related views),
// loads the embedded document into each and shows those that are visible at start. Close requests go to the
// delegate; closing `main` ends the event loop, closing another window hides it.
vault_sync::Result<void, std::string> create_windows(ShellRuntime& runtime);

// Destroys the windows that are still alive (after the event loop has ended).
void destroy_windows(ShellRuntime& runtime);

}  // namespace velmora::gtk
