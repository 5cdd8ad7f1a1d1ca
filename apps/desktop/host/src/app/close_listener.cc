#include "app/close_listener.h"

namespace velmora {

void on_close_requested(const AppHandle& app, std::string_view, WindowEventKind kind) {
  if (kind != WindowEventKind::CloseRequested) return;
  if (auto poller = app.state<SyncPollerState>().take_poller_task()) poller->abort();
  if (auto watcher = app.state<FileWatcherState>().take_watcher_task()) watcher->abort();
}

}  // namespace velmora
