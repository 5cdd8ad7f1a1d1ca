#pragma once
// Bodies of the device-pairing commands.

#include <cstdint>
#include <string>

#include "commands/command_table.h"

namespace velmora {

// Task command.
CommandResult generate_pairing_payload(const CommandContext& context, const std::string& vault_path);
// Clears the open offer's code and stops its server when one runs. Always answers null.
CommandResult cancel_pairing(const CommandContext& context);
// Task command. `passphrase` is overwritten with zeros before this returns.
CommandResult receive_pairing(const CommandContext& context, const std::string& vault_path, const std::string& ip,
                              std::uint16_t port, const std::string& token, std::string passphrase);

}  // namespace velmora
