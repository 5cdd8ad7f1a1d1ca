#pragma once
// Bodies of the sync key and bucket-settings commands.

#include <string>

#include "commands/command_table.h"
#include "commands/sync_config_argument.h"

namespace velmora {

CommandResult save_sync_config(const CommandContext& context, const std::string& vault_path,
                               const SyncConfigArgument& config);
CommandResult unlock_sync(const CommandContext& context, const std::string& vault_path, const std::string& passphrase,
                          bool remember);
CommandResult try_auto_unlock(const CommandContext& context, const std::string& vault_path);
CommandResult forget_keychain_key(const CommandContext& context, const std::string& vault_path);
// Task command.
CommandResult validate_r2_config(const CommandContext& context, const std::string& bucket,
                                 const std::string& account_id, const std::string& access_key_id,
                                 const std::string& secret_key);

}  // namespace velmora
