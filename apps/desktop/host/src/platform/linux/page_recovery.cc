/*
 * Reloads a view's page after its web process dies while the window's restart allowance lasts, and
 * otherwise leaves the page stopped and shows a dialog. Both signal handlers work on one heap
 * record: the termination handler sets loading_again and starts the load, and the load handler
 * clears it when that load finishes. The window is looked up by label at each termination, so the
 * record holds no pointer to it.
 */
#include "platform/linux/page_recovery.h"

#include <cstdio>

namespace velmora::gtk {
namespace {

struct RecoveredWindow {
  ShellRuntime* runtime;
  std::string label;
  std::string uri;
  bool loading_again = false;  // from a restart until its page has loaded
};

void free_recovered_window(gpointer data, GClosure*) { delete static_cast<RecoveredWindow*>(data); }

const char* why_stopped(WebKitWebProcessTerminationReason reason) {
  return reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "crashed";
}

// A hidden or destroyed window gets no dialog, so the line on stderr is then the only trace. The
// dialog is shown without a nested main loop, so the signal handler returns at once.
void tell_user(GtkWidget* window) {
  if (!window || !gtk_widget_get_visible(window)) return;
  GtkWidget* dialog = gtk_message_dialog_new(
      GTK_WINDOW(window), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
      "The window stopped working several times in a few minutes.");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "Your notes are saved in the vault folder. Quit Velmora and start it again to go on.");
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  // The program ends its pages itself only when it closes.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto& recovered = *static_cast<RecoveredWindow*>(data);
  ShellWindow* window = recovered.runtime->window(recovered.label);
  // A destroyed window keeps its entry with a null view, so finding the label is not enough.
  if (!window || window->view != view) return;
  if (window->page_restarts.take(PageRestarts::Clock::now())) {
    std::fprintf(stderr, "The %s window's page %s; loading it again.\n", recovered.label.c_str(), why_stopped(reason));
    recovered.loading_again = true;
    webkit_web_view_load_uri(view, recovered.uri.c_str());
    return;
  }
  std::fprintf(stderr, "The %s window's page %s again; it is not loaded again.\n", recovered.label.c_str(),
               why_stopped(reason));
  tell_user(window->window);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& recovered = *static_cast<RecoveredWindow*>(data);
  if (event != WEBKIT_LOAD_FINISHED || !recovered.loading_again) return;
  recovered.loading_again = false;
  std::fprintf(stderr, "The %s window's page is loaded again.\n", recovered.label.c_str());
}

}  // namespace

void attach_page_recovery(ShellRuntime& runtime, ShellWindow& window, std::string uri) {
  // Both handlers share one record, which goes with the view.
  auto* recovered = new RecoveredWindow{&runtime, window.label, std::move(uri)};
  // Only this connection carries the free function; giving it to both would delete the record
  // twice.
  g_signal_connect_data(window.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), recovered,
                        free_recovered_window, GConnectFlags(0));
  g_signal_connect(window.view, "load-changed", G_CALLBACK(on_load_changed), recovered);
}

}  // namespace velmora::gtk
