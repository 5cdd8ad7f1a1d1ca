#pragma once
// The host's own 21 commands: name, how each runs, argument extraction in the order of its parameters, and the
// call of its body. Only the `main` window may call them; the floating capture window calls no host command.

#include "commands/command_table.h"
#include "config/window_labels.h"

namespace velmora {

CommandTable host_command_table();

}  // namespace velmora
