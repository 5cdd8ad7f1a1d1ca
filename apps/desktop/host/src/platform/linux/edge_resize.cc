/*
 * Turns the outer strip of a window's content into resize handles. Motion and press events on the
 * surface both go through the same edge test, so the cursor shown and the resize started agree. On
 * an edge the handlers consume the event; elsewhere they return FALSE and the page receives it as
 * usual. The cursor last set is remembered on the surface itself, so nothing here needs freeing.
 */
#include "platform/linux/edge_resize.h"

#include "webview/resize_edge.h"

namespace velmora::gtk {
namespace {

constexpr int kBorder = 6;

// A maximized, fullscreen or fixed-size window has no live edges. The GDK window is null until the
// widget is realized, which also counts as not resizable.
bool resizable_now(GtkWindow* window) {
  if (!gtk_window_get_resizable(window) || gtk_window_is_maximized(window)) return false;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && !(gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
}

// Coordinates and size are both the surface's own, so the border is measured from the surface's
// outline. No value means the pointer is inside the border or the window cannot be resized now.
std::optional<ResizeEdge> edge_under(GtkWindow* window, GtkWidget* surface, double x, double y) {
  if (!resizable_now(window)) return std::nullopt;
  return resize_edge_at(x, y, gtk_widget_get_allocated_width(surface), gtk_widget_get_allocated_height(surface),
                        kBorder);
}

GdkWindowEdge to_gdk(ResizeEdge edge) {
  switch (edge) {
    case ResizeEdge::NorthWest: return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeEdge::North: return GDK_WINDOW_EDGE_NORTH;
    case ResizeEdge::NorthEast: return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeEdge::West: return GDK_WINDOW_EDGE_WEST;
    case ResizeEdge::East: return GDK_WINDOW_EDGE_EAST;
    case ResizeEdge::SouthWest: return GDK_WINDOW_EDGE_SOUTH_WEST;
    case ResizeEdge::South: return GDK_WINDOW_EDGE_SOUTH;
    case ResizeEdge::SouthEast: return GDK_WINDOW_EDGE_SOUTH_EAST;
  }
  // Reached only by a value outside the enumerators; the switch has no default, so the compiler
  // can warn when a new edge is not handled.
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

// Returns string literals, whose addresses stay valid for the whole run; on_motion stores and
// compares these pointers.
const char* cursor_name(ResizeEdge edge) {
  switch (edge) {
    case ResizeEdge::NorthWest: return "nw-resize";
    case ResizeEdge::North: return "n-resize";
    case ResizeEdge::NorthEast: return "ne-resize";
    case ResizeEdge::West: return "w-resize";
    case ResizeEdge::East: return "e-resize";
    case ResizeEdge::SouthWest: return "sw-resize";
    case ResizeEdge::South: return "s-resize";
    case ResizeEdge::SouthEast: return "se-resize";
  }
  return "default";
}

gboolean on_press(GtkWidget* surface, GdkEventButton* event, gpointer data) {
  auto* window = GTK_WINDOW(data);
  // GDK reports a double click with an extra event of its own type, which is let through along
  // with the other buttons.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  const auto edge = edge_under(window, surface, event->x, event->y);
  if (!edge) return FALSE;
  // The drag takes root coordinates, as the window manager works in screen space, while the edge
  // test above uses widget coordinates.
  gtk_window_begin_resize_drag(window, to_gdk(*edge), static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
  return TRUE;  // the page does not see a press that starts a resize
}

gboolean on_motion(GtkWidget* surface, GdkEventMotion* event, gpointer data) {
  auto* window = GTK_WINDOW(data);
  GdkWindow* gdk = gtk_widget_get_window(surface);
  if (!gdk) return FALSE;
  const auto edge = edge_under(window, surface, event->x, event->y);
  auto* shown = static_cast<const char*>(g_object_get_data(G_OBJECT(surface), "velmora-resize-cursor"));
  const char* wanted = edge ? cursor_name(*edge) : nullptr;
  // Compares addresses, not text: both come from cursor_name, where one edge gives the same
  // literal each time. Moving along one edge therefore sets the cursor once, not on every event.
  if (wanted != shown) {
    GdkCursor* cursor = wanted ? gdk_cursor_new_from_name(gdk_window_get_display(gdk), wanted) : nullptr;
    // A null cursor drops the override, so the window falls back to its parent's cursor.
    gdk_window_set_cursor(gdk, cursor);
    // The GDK window holds its own reference, so ours can go at once.
    if (cursor) g_object_unref(cursor);
    g_object_set_data(G_OBJECT(surface), "velmora-resize-cursor", const_cast<char*>(wanted));
  }
  return edge ? TRUE : FALSE;  // the page keeps its own cursor everywhere else
}

}  // namespace

// Both handlers get `window` as a bare pointer without a reference, so it must live as long as
// `surface` can deliver events. Connected handlers run before the widget's own, which lets a TRUE
// keep the event from the web view.
void attach_edge_resize(GtkWindow* window, GtkWidget* surface) {
  gtk_widget_add_events(surface, GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK);
  g_signal_connect(surface, "button-press-event", G_CALLBACK(on_press), window);
  g_signal_connect(surface, "motion-notify-event", G_CALLBACK(on_motion), window);
}

}  // namespace velmora::gtk
