/*
 * Forwards shell callbacks: commands move into the router, and a close request becomes a
 * CloseRequested event.
 */
#include "app/host_delegate.h"

#include "app/close_listener.h"

namespace velmora {

void HostDelegate::on_command(CommandCall call) { router_.route(std::move(call)); }

void HostDelegate::on_close_requested(const std::string& label) {
  // The qualifier is needed because the member of the same name hides the free function.
  velmora::on_close_requested(app_, label, WindowEventKind::CloseRequested);
}

}  // namespace velmora
