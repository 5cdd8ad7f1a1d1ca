#pragma once
// Bodies of the vault commands: create, check, open for the interface and measure a vault; open a path with the
// system; the folder and file pickers. Each returns the command's JSON answer or its message text.

#include <string>

#include "commands/command_table.h"

namespace velmora {

CommandResult init_vault(const CommandContext& context, const std::string& path);
CommandResult check_vault(const CommandContext& context, const std::string& path);
CommandResult open_vault_scope(const CommandContext& context, const std::string& path);
CommandResult vault_size(const CommandContext& context, const std::string& path);
CommandResult open_path(const CommandContext& context, const std::string& path);
// Task commands: they may block their worker thread while the dialog is open.
CommandResult pick_folder(const CommandContext& context);
CommandResult pick_file(const CommandContext& context);

}  // namespace velmora
