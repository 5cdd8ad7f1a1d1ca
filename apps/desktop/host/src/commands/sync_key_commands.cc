#include "commands/sync_key_commands.h"

#include "commands/not_yet_built.h"

namespace velmora {

CommandResult save_sync_config(const CommandContext& context, const std::string&, const SyncConfigArgument&) {
  return not_yet_built(context);
}

CommandResult unlock_sync(const CommandContext& context, const std::string&, const std::string&, bool) {
  return not_yet_built(context);
}

CommandResult try_auto_unlock(const CommandContext& context, const std::string&) { return not_yet_built(context); }

CommandResult forget_keychain_key(const CommandContext& context, const std::string&) {
  return not_yet_built(context);
}

CommandResult validate_r2_config(const CommandContext& context, const std::string&, const std::string&,
                                 const std::string&, const std::string&) {
  return not_yet_built(context);
}

}  // namespace velmora
