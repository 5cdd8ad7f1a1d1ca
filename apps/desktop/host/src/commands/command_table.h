#pragma once
// A table of named commands: how each runs, which windows may call it, and its handler. The host's 21 commands
// form one table (host_commands.h); the platform services' commands (files, dialogs, opener, windows, events)
// form another, which the router consults first (command_router.h).

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commands/arguments.h"
#include "platform/command_call.h"
#include "runtime/app_handle.h"
#include "runtime/cancel_token.h"

namespace velmora {

enum class RunMode {
  Synchronous,  // runs on the main thread that delivers the call, answered before dispatch returns
  Task,         // runs on the task runtime; argument errors too are answered from the task
};

// What a handler knows about its call.
struct CommandContext {
  const AppHandle& app;
  std::string_view window_label;
  std::string_view command;
  // The task's cancel token for task commands (cancelled only when the process shuts down); nullptr for
  // synchronous ones.
  const CancelToken* cancel = nullptr;
};

// Extracts its arguments from `args` (each accessor may throw ArgumentError, which the dispatcher answers), runs
// the body and returns the body's answer.
using CommandHandler = std::function<CommandResult(const CommandContext& context, const Arguments& args)>;

struct CommandEntry {
  std::string name;
  RunMode mode = RunMode::Synchronous;
  std::set<std::string, std::less<>> windows;  // labels of the windows that may call it
  CommandHandler handler;
  // Top-level argument keys whose texts are secrets: overwritten with zeros in the call's payload once the
  // command has run (or been refused), so the handler must take its own copy and zero that itself.
  std::vector<std::string> secret_keys = {};
  // The answer holds a secret: it is answered with Responder::answer_secret, so that the bridge leaves no copy of
  // it behind.
  bool secret_result = false;
};

class CommandTable {
 public:
  // Adds `entry`. Precondition: no command of that name is in the table yet.
  void add(CommandEntry entry);
  // The command named exactly `name` (case-sensitive), or nullptr.
  const CommandEntry* find(std::string_view name) const;
  std::vector<std::string> names() const;
  std::size_t size() const { return commands_.size(); }

 private:
  std::map<std::string, CommandEntry, std::less<>> commands_;
};

// "Command <name> not found": the answer to a name that no table holds.
std::string command_not_found(std::string_view name);
// The answer to a command called from a window that may not call it.
std::string command_not_allowed(std::string_view name, std::string_view window_label);

}  // namespace velmora
