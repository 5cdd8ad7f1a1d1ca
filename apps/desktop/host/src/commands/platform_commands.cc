#include "commands/platform_commands.h"

#include "commands/event_commands.h"
#include "commands/file_commands.h"
#include "commands/service_commands.h"

namespace velmora {

CommandTable platform_command_table(const AppHandle& app) {
  CommandTable table;
  add_event_commands(table);
  add_file_commands(table);
  add_dialog_commands(table);
  add_shortcut_commands(table);
  add_opener_commands(table);
  add_window_commands(table);
  add_test_commands(table, app);
  return table;
}

}  // namespace velmora
