#pragma once
// The one answer of every command whose body has not been built yet.

#include <string>
#include <string_view>

#include "commands/command_table.h"

namespace velmora {

// "Command <name> is not available yet".
std::string not_yet_built_message(std::string_view command);
CommandResult not_yet_built(const CommandContext& context);

}  // namespace velmora
