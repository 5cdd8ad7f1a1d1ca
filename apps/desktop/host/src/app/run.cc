/*
 * Assembles the host and drives it through its whole life: states, runtime, command tables and
 * delegate first, then the configuration on its own thread, then the shell's event loop, and last
 * the shutdown of background work. A configuration failure returns early, before the shell has
 * started.
 */
#include "app/run.h"

#include <cstdio>
#include <optional>

#include "app/config_thread.h"
#include "app/host_delegate.h"
#include "app/shutdown.h"
#include "commands/command_router.h"
#include "commands/host_commands.h"
#include "commands/platform_commands.h"
#include "config/app_context.h"
#include "runtime/app_handle.h"
#include "runtime/managed_states.h"
#include "runtime/task_runtime.h"

namespace velmora {

int run(Platform& platform, EmbeddedFileTable files) {
  ManagedStates states;
  TaskRuntime runtime;
  // The handle and the delegate hold references to locals declared above them, so this order also
  // destroys them before what they refer to.
  const AppHandle app(states, runtime, platform.events, platform.main_thread, platform.services,
                      platform.credentials, platform.file_watcher);
  const CommandTable platform_commands = platform_command_table(app);
  const CommandTable host_commands = host_command_table();
  const CommandRouter router(app, platform_commands, host_commands);
  HostDelegate delegate(app, router);

  // Filled in on the other thread; the join inside run_on_thread_with_stack makes it readable here
  // afterwards.
  std::optional<vault_sync::Result<AppContext, std::string>> built;
  const auto thread = run_on_thread_with_stack(kConfigThreadStackBytes,
                                               [&] { built.emplace(build_app_context(std::move(files))); });
  if (!thread) {
    std::fprintf(stderr, "%s\n", thread.error().c_str());
    return kExitConfigFailed;
  }
  if (!built || !built->ok()) {
    std::fprintf(stderr, "failed to build the application configuration: %s\n",
                 built ? built->error().c_str() : "no result");
    return kExitConfigFailed;
  }
  const AppContext& context = built->value();

  const auto ran = platform.shell.run(context, delegate);
  // Comes before the check of `ran`, so background work is also stopped when the shell failed.
  shut_down_background_work(app);
  if (!ran) {
    std::fprintf(stderr, "Fatal: failed to start application: %s\n", ran.error().c_str());
    return kExitShellFailed;
  }
  return kExitOk;
}

}  // namespace velmora
