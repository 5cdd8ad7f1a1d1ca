#pragma once
// Shortcut texts as the interface writes them ("CommandOrControl+Shift+C") and as GTK's accelerator parser reads
// them ("<Control><Shift>c").

#include <optional>
#include <string>
#include <string_view>

namespace velmora::services {

// The GTK form of `shortcut`: modifiers (CommandOrControl, CmdOrCtrl, Control, Ctrl, Command, Cmd, Super, Meta,
// Shift, Alt, Option; any case) joined by "+", then exactly one key (a letter, a digit, F1 to F24 or a named key such
// as Space or Escape). Letters come out in lower case, as the key symbol the key itself sends. nullopt for an empty
// text, an unknown part, a missing key or more than one key. On this platform Command means Control.
std::optional<std::string> gtk_accelerator(std::string_view shortcut);

}  // namespace velmora::services
