#pragma once
// Ending the process cleanly once the main window has closed.

#include "runtime/app_handle.h"

namespace velmora {

// Stops everything that could outlive the windows: aborts the poller and the debounce task, clears the open
// pairing offer and stops its server, then cancels every other task and joins the runtime's workers. Call on the
// main thread after the event loop has ended; task answers still in flight are dropped.
void shut_down_background_work(const AppHandle& app);

}  // namespace velmora
