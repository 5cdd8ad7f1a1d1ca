#include "platform/linux/keybinder_shortcuts.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include "platform/fake/recording_global_shortcuts.h"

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
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  gtk::KeybinderShortcuts shortcuts;
  check_bind_contract(shortcuts);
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
