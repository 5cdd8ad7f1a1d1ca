#pragma once
// dispatch_command: hands one call to the command of its name in a table.
//
// How to give a command its body: the host's 21 commands are registered in host_commands.cc, which extracts each
// command's arguments and calls one body function per command. The bodies live in one file per area
// (vault_commands.cc, sync_key_commands.cc, sync_commands.cc, pairing_commands.cc); a body that is not built yet
// returns not_yet_built(). To build one, replace that line in its area file (split the area into more files as it
// grows; the build picks up new files). Platform-service commands go into their own CommandTable, passed to
// CommandRouter, with the windows that may call each one.
//
// Needs no GTK: tests call it with a fake application handle and a recording responder.

#include "commands/command_call.h"
#include "commands/command_table.h"

namespace velmora {

// Returns whether `table` holds `call.name`. When it does, the call is answered through its responder: a window
// the command does not admit gets command_not_allowed(); a synchronous command extracts its arguments and runs on
// this thread before this returns; a task command is moved into a new task on `app`'s runtime and answered when
// the task ends (argument errors included). Either way the command's secret arguments are overwritten with zeros
// in `call.args` before the answer goes, and a command whose answer holds a secret answers through
// Responder::answer_secret. A call that is not taken is left unanswered for the caller.
bool dispatch_command(const CommandTable& table, const AppHandle& app, CommandCall& call);

}  // namespace velmora
