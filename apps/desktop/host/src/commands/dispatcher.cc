#include "commands/dispatcher.h"

#include <exception>

namespace velmora {
namespace {

CommandResult run_handler(const CommandSpec& spec, const CommandContext& context, const Json& payload) {
  try {
    const Arguments args(spec.name, payload);
    return spec.handler(context, args);
  } catch (const ArgumentError& e) {
    return command_error(e.what());
  } catch (const std::exception& e) {
    // A body is expected to answer with a value; this keeps a stray exception from taking the event loop down.
    return command_error(e.what());
  }
}

}  // namespace

bool dispatch_command(const CommandTable& table, const AppHandle& app, CommandCall& call) {
  const CommandSpec* spec = table.find(call.name);
  if (!spec) return false;
  if (!spec->windows.contains(call.window_label)) {
    call.responder.fail(command_not_allowed(call.name, call.window_label));
    return true;
  }
  if (spec->mode == RunMode::Synchronous) {
    const CommandContext context{app, call.window_label, spec->name, nullptr};
    call.responder.answer(run_handler(*spec, context, call.args));
    return true;
  }
  app.runtime().spawn([spec, &app, call = std::move(call)](const CancelToken& token) {
    const CommandContext context{app, call.window_label, spec->name, &token};
    call.responder.answer(run_handler(*spec, context, call.args));
  });
  return true;
}

}  // namespace velmora
