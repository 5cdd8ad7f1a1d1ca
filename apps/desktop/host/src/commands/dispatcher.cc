/*
 * Looks a call's name up in one table, checks the calling window, then runs the handler here or in
 * a task. Both ways go through run_handler, scrub_secret_arguments and deliver in that order, so
 * the payload's secrets are gone before the sink hears the answer.
 */
#include "commands/dispatcher.h"

#include <exception>

#include "platform/secret_arguments.h"

namespace velmora {
namespace {

CommandResult run_handler(const CommandEntry& entry, const CommandContext& context, const Json& payload) {
  try {
    const Arguments args(entry.name, payload);
    return entry.handler(context, args);
  } catch (const ArgumentError& e) {
    return command_error(e.what());
  } catch (const std::exception& e) {
    // A body is expected to answer with a value; this keeps a stray exception from taking the event loop down.
    return command_error(e.what());
  }
}

void deliver(const CommandEntry& entry, const Responder& responder, CommandResult result) {
  if (entry.secret_result) {
    responder.answer_secret(std::move(result));
  } else {
    responder.answer(std::move(result));
  }
}

}  // namespace

bool dispatch_command(const CommandTable& table, const AppHandle& app, CommandCall& call) {
  const CommandEntry* entry = table.find(call.name);
  // The call is untouched here, so the caller can still offer it to another table.
  if (!entry) return false;
  // Checked before the run mode, so a refused task command is answered on the calling thread and
  // starts no task.
  if (!entry->windows.contains(call.window_label)) {
    scrub_secret_arguments(call.args, entry->secret_keys);
    call.responder.fail(command_not_allowed(call.name, call.window_label));
    return true;
  }
  if (entry->mode == RunMode::Synchronous) {
    const CommandContext context{app, call.window_label, entry->name, nullptr};
    CommandResult result = run_handler(*entry, context, call.args);
    scrub_secret_arguments(call.args, entry->secret_keys);
    deliver(*entry, call.responder, std::move(result));
    return true;
  }
  // The task owns the call from here on, while entry and app are only referred to, so the table
  // and the application must outlive it. The lambda is mutable because scrubbing changes its call.
  app.runtime().spawn([entry, &app, call = std::move(call)](const CancelToken& token) mutable {
    // Built inside the task so that window_label refers to the task's own call and not to the
    // caller's, which has been moved from.
    const CommandContext context{app, call.window_label, entry->name, &token};
    CommandResult result = run_handler(*entry, context, call.args);
    scrub_secret_arguments(call.args, entry->secret_keys);
    deliver(*entry, call.responder, std::move(result));
  });
  return true;
}

}  // namespace velmora
