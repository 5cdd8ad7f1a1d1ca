#include "commands/sync_commands.h"

#include "app/managed_states.h"
#include "commands/not_yet_built.h"

namespace velmora {

CommandResult trigger_sync(const CommandContext& context) {
  if (auto signal = context.app.state<SyncPollerState>().wake_signal()) signal->notify();
  return Json(nullptr);
}

CommandResult set_auto_sync(const CommandContext& context, const std::string&, std::uint64_t) {
  return not_yet_built(context);
}

CommandResult set_file_watch(const CommandContext& context, const std::string&, std::uint64_t) {
  return not_yet_built(context);
}

CommandResult sync_now(const CommandContext& context, const std::string&) { return not_yet_built(context); }
CommandResult gc_blobs(const CommandContext& context, const std::string&) { return not_yet_built(context); }
CommandResult reset_sync_cloud(const CommandContext& context, const std::string&) { return not_yet_built(context); }

}  // namespace velmora
