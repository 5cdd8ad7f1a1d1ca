#pragma once
// The display of the test session, which the platform tests need: scripts/test-session.sh provides it (with its bus,
// keyring and xdotool), so a test that cannot open it fails instead of skipping, and says why. Header-only, so that
// no test helper ends up in the program.

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace velmora::gtk {

// Opens GTK on the session's display; a failure names the display it tried.
inline ::testing::AssertionResult display_opened() {
  if (gtk_init_check(nullptr, nullptr)) return ::testing::AssertionSuccess();
  const char* display = std::getenv("DISPLAY");
  return ::testing::AssertionFailure() << "cannot open the X display " << (display ? display : "(DISPLAY unset)")
                                       << ": the platform tests run inside scripts/test-session.sh";
}

// Whether xdotool, which presses keys on the display, is installed.
inline ::testing::AssertionResult xdotool_installed() {
  if (std::system("command -v xdotool >/dev/null 2>&1") == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "xdotool is missing: scripts/install-deps.sh --tests installs it";
}

}  // namespace velmora::gtk
