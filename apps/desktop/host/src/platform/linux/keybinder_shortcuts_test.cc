#include "platform/linux/keybinder_shortcuts.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/fake/recording_global_shortcuts.h"
#include "platform/linux/display_for_test.h"

// Last: the X headers define names (None, Bool) that the test framework's headers use.
#include <gdk/gdkx.h>

namespace velmora {
namespace {

// The contract both implementations keep: a valid accelerator binds, binding again replaces, unbinding twice is
// harmless, and a refusal is a text.
void check_bind_contract(platform::GlobalShortcuts& shortcuts) {
  int presses = 0;
  ASSERT_TRUE(shortcuts.bind("<Control><Shift>c", [&] { ++presses; }).ok());
  ASSERT_TRUE(shortcuts.bind("<Control><Shift>c", [&] { presses += 10; }).ok());
  shortcuts.unbind("<Control><Shift>c");
  shortcuts.unbind("<Control><Shift>c");
  ASSERT_TRUE(shortcuts.bind("<Control><Shift>c", [&] { ++presses; }).ok()) << "free again after unbind";
  shortcuts.unbind("<Control><Shift>c");
  EXPECT_EQ(presses, 0);
}

TEST(GlobalShortcutsContract, Keybinder) {
  ASSERT_TRUE(gtk::display_opened());
  gtk::KeybinderShortcuts shortcuts;
  check_bind_contract(shortcuts);
}

// A real key press reaches the callback, Shift included: in keybinder's default ("cooked") mode Ctrl+Shift+C would
// not match its own binding.
TEST(KeybinderShortcuts, CtrlShiftCFiresTheCallback) {
  ASSERT_TRUE(gtk::display_opened());
  ASSERT_TRUE(gtk::xdotool_installed());
  // A grab on the root window only sees keys while some window has the input focus.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "velmora-shortcut-test");
  gtk_widget_show(window);
  while (gtk_events_pending()) gtk_main_iteration();
  gtk::KeybinderShortcuts shortcuts;
  int presses = 0;
  ASSERT_TRUE(shortcuts.bind("<Control><Shift>c", [&] { ++presses; }).ok());
  // The window is named by its X id: a search by name walks every window of the display, and another test's window
  // closing during that walk ends the search with an X error.
  const unsigned long xid = gdk_x11_window_get_xid(gtk_widget_get_window(window));
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + std::to_string(xid) + " key ctrl+shift+c").c_str()), 0);
  for (int i = 0; i < 10000 && presses == 0; ++i) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(2000);
  }
  EXPECT_EQ(presses, 1);
  shortcuts.unbind("<Control><Shift>c");
  gtk_widget_destroy(window);
}

TEST(GlobalShortcutsContract, RecordingDouble) {
  fake::RecordingGlobalShortcuts shortcuts;
  check_bind_contract(shortcuts);
  shortcuts.refusal = "global shortcuts need an X11 display; this display server does not offer them";
  const auto refused = shortcuts.bind("<Control><Shift>c", [] {});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), *shortcuts.refusal);
}

}  // namespace
}  // namespace velmora
