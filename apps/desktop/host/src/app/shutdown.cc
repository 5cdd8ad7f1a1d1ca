/*
 * Ends background work in order: the close-request stops, the pairing offer, its server, and last
 * the runtime.
 */
#include "app/shutdown.h"

#include "app/close_listener.h"

namespace velmora {

void shut_down_background_work(const AppHandle& app) {
  on_close_requested(app, "", WindowEventKind::CloseRequested);
  auto& pairing = app.state<PairingState>();
  pairing.clear_pairing_token();
  if (auto stop = pairing.take_server_stop()) std::move(*stop).fire();
  app.runtime().shutdown();
}

}  // namespace velmora
