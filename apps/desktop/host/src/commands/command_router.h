#pragma once
// Routes every command call from the pages: platform-service commands first, then the host's commands through
// dispatch_command, and answers anything else "Command <name> not found". Both tables must outlive the router.
// Call from the main thread (synchronous commands run on it).

#include "commands/command_table.h"
#include "commands/dispatcher.h"

namespace velmora {

class CommandRouter {
 public:
  CommandRouter(const AppHandle& app, const CommandTable& platform_commands, const CommandTable& host_commands)
      : app_(app), platform_commands_(platform_commands), host_commands_(host_commands) {}

  // Answers `call` exactly once (at once, or when its task ends).
  void route(CommandCall call) const;

 private:
  const AppHandle& app_;
  const CommandTable& platform_commands_;
  const CommandTable& host_commands_;
};

}  // namespace velmora
