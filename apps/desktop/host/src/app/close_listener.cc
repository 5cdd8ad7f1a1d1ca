/*
 * Turns a close request into three stops, poller first, then watcher, then bucket listing, without
 * waiting for any task.
 */
#include "app/close_listener.h"

#include "background/file_watch_task.h"
#include "background/sync_poller.h"

namespace velmora {

void on_close_requested(const AppHandle& app, std::string_view, WindowEventKind kind) {
  if (kind != WindowEventKind::CloseRequested) return;
  stop_sync_poller(app);
  stop_file_watcher(app);
  app.state<SyncKeyState>().stop_listing();
}

}  // namespace velmora
