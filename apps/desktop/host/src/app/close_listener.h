#pragma once
// The window-event listener: a close request of any window stops background sync.

#include <string_view>

#include "runtime/app_handle.h"

namespace velmora {

enum class WindowEventKind { CloseRequested, Destroyed, Resized, Moved, Focused, Other };

// For a close request (of any window, the floating one included): stops the interval poller, then the debounce
// task (stop_sync_poller, stop_file_watcher): a pass under way ends within about a second and reports nothing. A
// bucket clean-up that is still listing the bucket stops before its next page (SyncKeyState::stop_listing).
// The master key and an open pairing offer stay; the close is never vetoed. Every other event is ignored. Does not
// wait for the tasks to stop.
void on_close_requested(const AppHandle& app, std::string_view window_label, WindowEventKind kind);

}  // namespace velmora
