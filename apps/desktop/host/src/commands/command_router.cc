/*
 * Offers a call to two tables in turn; a refusal by the first counts as taken, so the second is
 * not asked.
 */
#include "commands/command_router.h"

namespace velmora {

void CommandRouter::route(CommandCall call) const {
  if (dispatch_command(platform_commands_, app_, call)) return;
  if (dispatch_command(host_commands_, app_, call)) return;
  call.responder.fail(command_not_found(call.name));
}

}  // namespace velmora
