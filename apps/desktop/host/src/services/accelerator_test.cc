/*
 * Runs a table of shortcuts through gtk_accelerator, covering aliases, letter case and duplicates
 * as well as malformed texts.
 */
#include "services/accelerator.h"

#include <gtest/gtest.h>

namespace velmora::services {
namespace {

TEST(GtkAccelerator, TranslatesTheInterfaceForm) {
  struct Case {
    const char* shortcut;
    // Holds nullopt where the shortcut must be refused. "Ctrl++" is such a case: it splits into
    // "Ctrl" and two empty parts, so plus cannot be named as a key.
    std::optional<std::string> gtk;
  };
  const Case cases[] = {
      {"CommandOrControl+Shift+C", "<Control><Shift>c"},
      {"CmdOrCtrl+Shift+c", "<Control><Shift>c"},
      {"Ctrl+Alt+Space", "<Control><Alt>space"},
      {"Super+F12", "<Super>F12"},
      {"Shift+1", "<Shift>1"},
      {"Control+Ctrl+K", "<Control>k"},
      {"C", "c"},
      {"", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"Ctrl+Shift", std::nullopt},
      {"Ctrl+A+B", std::nullopt},
      {"C+Ctrl", std::nullopt},
      {"Hyper+C", std::nullopt},
      {"Ctrl+F25", std::nullopt},
      {"Ctrl++", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(gtk_accelerator(c.shortcut), c.gtk) << c.shortcut;
}

}  // namespace
}  // namespace velmora::services
