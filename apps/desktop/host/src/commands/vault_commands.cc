/*
 * Each vault command body here passes its context to not_yet_built and returns what that answers;
 * the path parameters have no names because the bodies do not read them, and no state is kept
 * between calls.
 */
#include "commands/vault_commands.h"

#include "commands/not_yet_built.h"

namespace velmora {

CommandResult init_vault(const CommandContext& context, const std::string&) { return not_yet_built(context); }
CommandResult check_vault(const CommandContext& context, const std::string&) { return not_yet_built(context); }
CommandResult open_vault_scope(const CommandContext& context, const std::string&) { return not_yet_built(context); }
CommandResult vault_size(const CommandContext& context, const std::string&) { return not_yet_built(context); }
CommandResult open_path(const CommandContext& context, const std::string&) { return not_yet_built(context); }
CommandResult pick_folder(const CommandContext& context) { return not_yet_built(context); }
CommandResult pick_file(const CommandContext& context) { return not_yet_built(context); }

}  // namespace velmora
