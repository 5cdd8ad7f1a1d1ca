/*
 * Returns a new command table by value, filled with the event commands.
 */
#include "commands/platform_commands.h"

#include "commands/event_commands.h"

namespace velmora {

CommandTable platform_command_table() {
  CommandTable table;
  add_event_commands(table);
  return table;
}

}  // namespace velmora
