#pragma once
// Bodies of the sync engine and background-sync commands.

#include <cstdint>
#include <string>

#include "commands/command_table.h"

namespace velmora {

// Wakes the interval poller when one is waiting for its wake-up signal; otherwise does nothing. Answers null.
CommandResult trigger_sync(const CommandContext& context);
CommandResult set_auto_sync(const CommandContext& context, const std::string& vault_path, std::uint64_t interval_secs);
CommandResult set_file_watch(const CommandContext& context, const std::string& vault_path,
                             std::uint64_t debounce_secs);
// Task commands.
CommandResult sync_now(const CommandContext& context, const std::string& vault_path);
CommandResult gc_blobs(const CommandContext& context, const std::string& vault_path);
CommandResult reset_sync_cloud(const CommandContext& context, const std::string& vault_path);

}  // namespace velmora
