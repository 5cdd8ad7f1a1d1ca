#pragma once
// The host's own 21 commands: name, how each runs, argument extraction in the order of its parameters, and the
// call of its body. Only the `main` window may call them; the floating capture window calls no host command.

#include "commands/command_table.h"

namespace velmora {

// The window that may call the host commands.
inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kFloatingWindowLabel = "floating-capture";

CommandTable host_command_table();

}  // namespace velmora
