#pragma once
// Lets the user resize a frameless window from its edges: a press within a few pixels of the outline starts the
// window manager's resize drag, and the pointer shows the matching resize cursor there.

#include <gtk/gtk.h>

namespace velmora::gtk {

// `surface` is the widget that fills `window` and receives the pointer (its web view).
void attach_edge_resize(GtkWindow* window, GtkWidget* surface);

}  // namespace velmora::gtk
