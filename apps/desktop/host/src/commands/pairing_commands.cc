#include "commands/pairing_commands.h"

#include "app/managed_states.h"
#include "commands/not_yet_built.h"
#include "crypto/secret_bytes.h"

namespace velmora {

CommandResult generate_pairing_payload(const CommandContext& context, const std::string&) {
  return not_yet_built(context);
}

CommandResult cancel_pairing(const CommandContext& context) {
  auto& pairing = context.app.state<PairingState>();
  pairing.clear_pairing_token();
  if (auto stop = pairing.take_server_stop()) std::move(*stop).fire();
  return Json(nullptr);
}

CommandResult receive_pairing(const CommandContext& context, const std::string&, const std::string&, std::uint16_t,
                              const std::string&, std::string passphrase) {
  vault_sync::secure_zero(passphrase);
  return not_yet_built(context);
}

}  // namespace velmora
