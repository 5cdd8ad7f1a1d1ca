/*
 * Builds the configured windows and wires each one to its handlers before its page starts loading.
 * The main window comes first because the other views are created as related to its view. Signal
 * handlers keep the runtime and a label and look the window up on each call, so they notice a
 * destroyed window by its null pointers. Destroying the main window ends a running GTK loop, while
 * closing another window normally just hides it with its page still loaded.
 */
#include "platform/linux/windows.h"

#include "config/window_labels.h"
#include "platform/linux/bridge.h"
#include "platform/linux/edge_resize.h"
#include "platform/linux/gtk_dialogs.h"
#include "platform/linux/navigation_lock.h"
#include "platform/linux/page_recovery.h"

namespace velmora::gtk {
namespace {

// Each connection gets its own copy, because free_ref deletes it when that connection's closure
// goes; a shared one would be deleted several times.
struct WindowRef {
  ShellRuntime* runtime;
  std::string label;
  ShellWindow* window() const { return runtime->window(label); }
};

void free_ref(gpointer data, GClosure*) { delete static_cast<WindowRef*>(data); }

bool is_main(const std::string& label) { return label == kMainWindowLabel; }

// Asks the host first (it stops background sync), then lets `main` close and hides any other window.
gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
  const auto* ref = static_cast<WindowRef*>(data);
  ref->runtime->delegate->on_close_requested(ref->label);
  // FALSE lets GTK go on to destroy the window, which leads to on_destroy. TRUE below stops that,
  // so the hidden window and its page live on.
  if (is_main(ref->label)) return FALSE;
  gtk_widget_hide(widget);
  return TRUE;
}

// The map entry stays, with null pointers, so a lookup by label still succeeds afterwards and
// callers must test the pointers.
void on_destroy(GtkWidget*, gpointer data) {
  const auto* ref = static_cast<WindowRef*>(data);
  if (ShellWindow* window = ref->window()) {
    window->window = nullptr;
    window->view = nullptr;
  }
  // gtk_main_quit needs a running main loop, so a window destroyed outside the loop must skip it.
  if (is_main(ref->label) && ref->runtime->loop_running) gtk_main_quit();
}

// The page (or WebDriver ending its session) asked the view to close.
void on_view_close(WebKitWebView*, gpointer data) {
  const auto* ref = static_cast<WindowRef*>(data);
  ShellWindow* window = ref->window();
  if (!window || !window->window) return;
  ref->runtime->delegate->on_close_requested(ref->label);
  // Under automation the other windows are destroyed here too, whereas on_delete hides them in
  // either mode.
  if (is_main(ref->label) || ref->runtime->options.automation) {
    gtk_widget_destroy(window->window);
  } else {
    gtk_widget_hide(window->window);
  }
}

// The context, related view, content manager and automation flag can only be given at
// construction, hence g_object_new with properties. The result is a floating reference, which the
// window takes over when the view is added to it.
WebKitWebView* make_view(ShellRuntime& runtime, WebKitUserContentManager* content_manager,
                         WebKitWebView* related) {
  const gboolean automation = runtime.options.automation ? TRUE : FALSE;
  // A related view shares the web process of `related` and takes its context and automation setting from it.
  GObject* view = related
                      ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                              content_manager, nullptr))
                      : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", runtime.web_context,
                                              "user-content-manager", content_manager,
                                              "is-controlled-by-automation", automation, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  return WEBKIT_WEB_VIEW(view);
}

void apply_window_settings(GtkWindow* window, WebKitWebView* view, const WindowConfig& config) {
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.size.width, config.size.height);
  if (config.min_size) {
    GdkGeometry geometry{};
    geometry.min_width = config.min_size->width;
    geometry.min_height = config.min_size->height;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  // GTK sizes a fixed window by its size request and not by its default size. A fixed 300 by 200
  // window would otherwise shrink to what its content asks for.
  if (!config.resizable) {
    gtk_widget_set_size_request(GTK_WIDGET(window), config.size.width, config.size.height);
  }
  gtk_window_set_resizable(window, config.resizable ? TRUE : FALSE);
  gtk_window_set_decorated(window, config.decorations ? TRUE : FALSE);
  gtk_window_set_keep_above(window, config.always_on_top ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_skip_pager_hint(window, config.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_accept_focus(window, config.focus ? TRUE : FALSE);
  if (config.always_on_top && config.skip_taskbar) {
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  if (config.transparent) {
    // Shows through only where a compositing manager runs; elsewhere the clear areas are drawn black.
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    // The visual has to be set before the window is realized, so these settings are applied before
    // anything is shown.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
}

ShellWindow& create_window(ShellRuntime& runtime, const WindowConfig& config, WebKitWebView* related) {
  // The reference stays valid while later windows are added, since map nodes do not move.
  ShellWindow& shell_window = runtime.windows[config.label];
  shell_window.label = config.label;
  shell_window.content_manager = webkit_user_content_manager_new();
  shell_window.view = make_view(runtime, shell_window.content_manager, related);
  if (runtime.options.dialogs) route_script_dialogs(shell_window.view, *runtime.options.dialogs);
  g_object_unref(shell_window.content_manager);  // the view holds it now
  shell_window.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(shell_window.window);
  apply_window_settings(window, shell_window.view, config);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell_window.view));
  if (!config.decorations && config.resizable) attach_edge_resize(window, GTK_WIDGET(shell_window.view));

  attach_bridge(runtime, shell_window);
  // Connected before the load below, so the first navigation passes through the policy handler
  // too.
  attach_navigation_lock(runtime, shell_window);
  g_signal_connect_data(window, "delete-event", G_CALLBACK(on_delete), new WindowRef{&runtime, config.label},
                        free_ref, GConnectFlags(0));
  g_signal_connect_data(window, "destroy", G_CALLBACK(on_destroy), new WindowRef{&runtime, config.label},
                        free_ref, GConnectFlags(0));
  g_signal_connect_data(shell_window.view, "close", G_CALLBACK(on_view_close),
                        new WindowRef{&runtime, config.label}, free_ref, GConnectFlags(0));

  const std::string uri = "velmora://localhost/" + config.document;
  attach_page_recovery(runtime, shell_window, uri);
  webkit_web_view_load_uri(shell_window.view, uri.c_str());
  // The view is shown even if the window stays hidden, so showing the window alone is enough
  // later.
  gtk_widget_show(GTK_WIDGET(shell_window.view));
  if (config.visible) gtk_widget_show_all(shell_window.window);
  return shell_window;
}

}  // namespace

// Needs runtime.context to be set. On an error, windows already created stay in runtime.windows.
vault_sync::Result<void, std::string> create_windows(ShellRuntime& runtime) {
  const AppContext& context = *runtime.context;
  const WindowConfig* main = context.window(kMainWindowLabel);
  if (!main) return std::string("the configuration has no main window");
  ShellWindow& main_window = create_window(runtime, *main, nullptr);
  if (!main_window.window || !main_window.view) return std::string("cannot create the main window");
  for (const auto& config : context.windows) {
    if (config.label == kMainWindowLabel) continue;
    ShellWindow& window = create_window(runtime, config, main_window.view);
    if (!window.window || !window.view) return "cannot create the window " + config.label;
  }
  return {};
}

// on_destroy clears fields but erases no entry, so the loop's iterator stays valid, and a second
// call finds null windows and does nothing.
void destroy_windows(ShellRuntime& runtime) {
  for (auto& [label, window] : runtime.windows) {
    if (window.window) gtk_widget_destroy(window.window);
  }
}

}  // namespace velmora::gtk
