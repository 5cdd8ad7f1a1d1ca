#pragma once
// What the pieces of the GTK shell share while it runs. Main thread only.

#include <map>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "config/app_context.h"
#include "platform/linux/gio_opener.h"
#include "platform/linux/gtk_shell.h"
#include "platform/web_view_shell.h"
#include "webview/page_restarts.h"

namespace velmora::gtk {

struct ShellWindow {
  std::string label;
  GtkWidget* window = nullptr;  // null once destroyed
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content_manager = nullptr;
  PageRestarts page_restarts;  // how often its page was loaded again after its web process stopped
};

struct ShellRuntime {
  ShellOptions options;
  const AppContext* context = nullptr;
  platform::ShellDelegate* delegate = nullptr;
  platform::MainThread* main_thread = nullptr;
  WebKitWebContext* web_context = nullptr;
  GioOpener opener;
  bool loop_running = false;
  std::map<std::string, ShellWindow> windows;  // by label; nodes never move, so pointers into it stay valid

  ShellWindow* window(const std::string& label) {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : &it->second;
  }
};

}  // namespace velmora::gtk
