/*
 * Carries out window commands on GTK windows addressed by label. Every command looks its label up
 * afresh in the shared runtime, so no window pointer is kept between calls, and a label without a
 * window gives an error text before any GTK call is made. Success means that GTK was asked, not
 * that the window manager has already complied. As with GTK in general, the calls belong on the
 * thread that runs its main loop.
 */
#include "platform/linux/gtk_windows.h"

namespace velmora::gtk {
namespace {

std::string missing(const std::string& label) { return "no window labelled " + label; }

}  // namespace

GtkWindow* GtkWindows::find(const std::string& label) const {
  ShellWindow* window = runtime_.window(label);
  // Null covers both an unknown label and an entry whose GTK window is not there, so callers need
  // just one check.
  return window && window->window ? GTK_WINDOW(window->window) : nullptr;
}

std::vector<std::string> GtkWindows::labels() {
  std::vector<std::string> out;
  for (const auto& [label, window] : runtime_.windows) {
    if (window.window) out.push_back(label);
  }
  return out;
}

vault_sync::Result<bool, std::string> GtkWindows::is_visible(const std::string& label) {
  GtkWindow* window = find(label);
  if (!window) return missing(label);
  return gtk_widget_get_visible(GTK_WIDGET(window)) == TRUE;
}

GtkWindows::Done GtkWindows::show(const std::string& label) {
  GtkWindow* window = find(label);
  if (!window) return missing(label);
  // Shows the child widgets too; presenting then raises the window if it was already visible.
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_present(window);
  return {};
}

GtkWindows::Done GtkWindows::hide(const std::string& label) {
  GtkWindow* window = find(label);
  if (!window) return missing(label);
  gtk_widget_hide(GTK_WIDGET(window));
  return {};
}

GtkWindows::Done GtkWindows::close(const std::string& label) {
  GtkWindow* window = find(label);
  if (!window) return missing(label);
  gtk_window_close(window);  // the same delete-event as the frame's close button
  return {};
}

GtkWindows::Done GtkWindows::minimize(const std::string& label) {
  GtkWindow* window = find(label);
  if (!window) return missing(label);
  gtk_window_iconify(window);
  return {};
}

GtkWindows::Done GtkWindows::maximize(const std::string& label) {
  GtkWindow* window = find(label);
  if (!window) return missing(label);
  gtk_window_maximize(window);
  return {};
}

GtkWindows::Done GtkWindows::toggle_maximize(const std::string& label) {
  GtkWindow* window = find(label);
  if (!window) return missing(label);
  // This is the state GTK knows now; a maximize still pending with the window manager does not
  // count yet.
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
  return {};
}

GtkWindows::Done GtkWindows::start_dragging(const std::string& label) {
  GtkWindow* window = find(label);
  if (!window) return missing(label);
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  if (!pointer) return std::string("no pointer to drag the window with");
  gint x = 0, y = 0;
  // Root-window coordinates, as the move drag expects; button 1 is the primary one.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window, 1, x, y, gtk_get_current_event_time());
  return {};
}

GtkWindows::Done GtkWindows::set_size(const std::string& label, int width, int height) {
  GtkWindow* window = find(label);
  if (!window) return missing(label);
  // A window that is not resizable keeps its size through its size request.
  if (!gtk_window_get_resizable(window)) gtk_widget_set_size_request(GTK_WIDGET(window), width, height);
  gtk_window_resize(window, width, height);
  return {};
}

}  // namespace velmora::gtk
