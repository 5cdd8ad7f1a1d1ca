#pragma once
// dispatch_command: hands one call to the command of its name in a table.
//
// Where the commands are: the host's own commands are listed in host_commands.cc (name, whether it runs here or
// as a task, its arguments, the call of its body), with the bodies one file per area (vault_commands.cc,
// sync_key_commands.cc, sync_commands.cc, pairing_commands.cc). Platform-service commands have their own
// CommandTable, handed to CommandRouter with the windows that may call each one.
//
// Needs no GTK: tests call it with a fake application handle and a recording responder.

#include "commands/command_table.h"
#include "platform/command_call.h"

namespace velmora {

// Returns whether `table` holds `call.name`. When it does, the call is answered through its responder: a window
// the command does not admit gets command_not_allowed(); a synchronous command extracts its arguments and runs on
// this thread before this returns; a task command is moved into a new task on `app`'s runtime and answered when
// the task ends (argument errors included). Either way the command's secret arguments are overwritten with zeros
// in `call.args` before the answer goes, and a command whose answer holds a secret answers through
// Responder::answer_secret. A call that is not taken is left unanswered for the caller.
bool dispatch_command(const CommandTable& table, const AppHandle& app, CommandCall& call);

}  // namespace velmora
