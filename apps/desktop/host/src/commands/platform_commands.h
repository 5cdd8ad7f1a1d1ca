#pragma once
// The platform services' commands that pages may call, each with the windows that may call it (the per-window
// permission table). Services add theirs here, one add_*_commands call per service; the router tries this table
// before the host commands.

#include "commands/command_table.h"

namespace velmora {

CommandTable platform_command_table();

}  // namespace velmora
