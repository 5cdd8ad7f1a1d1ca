#pragma once
// The window-event listener: a close request of any window stops background sync.

#include <string_view>

#include "app/app_handle.h"

namespace velmora {

enum class WindowEventKind { CloseRequested, Destroyed, Resized, Moved, Focused, Other };

// For a close request (of any window, the floating one included): takes the interval poller's handle out of
// SyncPollerState and aborts it, then does the same for the debounce task in FileWatcherState, one after the
// other. The master key and an open pairing offer stay; the close is never vetoed. Every other event is ignored.
// Does not wait for the tasks to stop.
void on_close_requested(const AppHandle& app, std::string_view window_label, WindowEventKind kind);

}  // namespace velmora
