/*
 * Answers a command with an error that names it, taking the name from the call's context.
 */
#include "commands/not_yet_built.h"

namespace velmora {

std::string not_yet_built_message(std::string_view command) {
  return "Command " + std::string(command) + " is not available yet";
}

CommandResult not_yet_built(const CommandContext& context) {
  return command_error(not_yet_built_message(context.command));
}

}  // namespace velmora
