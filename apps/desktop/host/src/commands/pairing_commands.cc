#include "commands/pairing_commands.h"

#include <memory>
#include <optional>
#include <span>

#include "commands/sync_key_commands.h"
#include "crypto/master_key.h"
#include "crypto/secret_bytes.h"
#include "crypto/sync_config_file.h"
#include "keys/keychain.h"
#include "pairing/pairing_code.h"
#include "pairing/pairing_fetch.h"
#include "pairing/pairing_payload.h"
#include "pairing/pairing_server.h"
#include "pairing/starter_notes.h"
#include "records/byte_codecs.h"
#include "records/sync_config.h"
#include "runtime/managed_states.h"

namespace velmora {
namespace {

constexpr const char* kUnlockFirst = "Unlock sync first before pairing.";
constexpr const char* kNotConfigured = "Configure sync before pairing.";
constexpr const char* kInvalidKey = "Invalid master key in pairing payload.";
constexpr const char* kWrongKeyLength = "Pairing payload contains unexpected master key length.";
constexpr const char* kCancelled = "pairing cancelled: the application is closing";
constexpr const char* kOfferStatusEvent = "pairing-offer-status";

// Overwrites the texts of the bucket settings with zeros when it goes.
struct WipedSettings {
  vault_sync::SyncConfig config;
  ~WipedSettings() {
    vault_sync::secure_zero(config.bucket);
    vault_sync::secure_zero(config.account_id);
    vault_sync::secure_zero(config.access_key_id);
    vault_sync::secure_zero(config.secret_key);
  }
};

// The vault's bucket settings as the offer needs them: settings that cannot be read as text are "not configured";
// settings that do not parse answer the reader's text.
vault_sync::Result<vault_sync::SyncConfig, std::string> offer_settings(const std::string& vault_path) {
  auto config = vault_sync::read_sync_config(vault_path);
  if (config) return std::move(config).value();
  if (config.error().kind == vault_sync::SyncConfigReadError::Unreadable) return std::string(kNotConfigured);
  return std::move(config).error().message;
}

// Serves the offer on the runtime until its stop sender fires or the runtime shuts down.
void serve_offer(const AppHandle& app, std::shared_ptr<vault_sync::PairingServer> server) {
  (void)app.runtime().spawn([server = std::move(server)](const CancelToken& token) {
    const std::uint64_t on_shutdown = token.on_cancel([server] { server->stop(); });
    server->run();
    token.remove_on_cancel(on_shutdown);
  });
}

// The offer's code is spent: it is no longer the open offer's, and the interface stops showing it as live.
void report_offer_used(const AppHandle& app, const std::string& code, bool handed_out) {
  app.state<PairingState>().clear_pairing_token_if(code);
  app.events().emit(kOfferStatusEvent, Json{{"status", handed_out ? "received" : "closed"}, {"token", code}});
}

// The received key, checked: hexadecimal digits of either case, 32 bytes.
vault_sync::Result<MasterKey, std::string> decode_received_key(const std::string& hex) {
  auto bytes = vault_sync::hex_decode(hex);
  if (!bytes) return std::string(kInvalidKey);
  std::optional<MasterKey> key;
  if (bytes->size() == MasterKey::size()) key.emplace(std::span<const std::uint8_t, 32>(bytes->data(), 32));
  vault_sync::secure_zero(bytes->data(), bytes->size());
  if (!key) return std::string(kWrongKeyLength);
  return std::move(*key);
}

// At the end of a pairing command, whatever the outcome: its thread's traces of the secrets it copied (the key,
// the bucket settings, the payload, the QR text) go with it.
struct ThreadTracesWipe {
  ~ThreadTracesWipe() { vault_sync::wipe_thread_traces(); }
};

}  // namespace

CommandResult generate_pairing_payload(const CommandContext& context, const std::string& vault_path) {
  const ThreadTracesWipe traces;
  // The copy zeroes itself when the command ends, whatever the outcome.
  const std::optional<MasterKey> key = context.app.state<SyncKeyState>().copy_master_key();
  if (!key) return command_error(kUnlockFirst);
  auto config = offer_settings(vault_path);
  if (!config) return command_error(std::move(config).error());
  const WipedSettings settings{std::move(config).value()};

  // The earlier offer's server begins its stop before anything of this one exists.
  auto& pairing = context.app.state<PairingState>();
  if (auto earlier = pairing.take_server_stop()) std::move(*earlier).fire();

  vault_sync::PairingR2Config r2{settings.config.bucket, settings.config.account_id, settings.config.access_key_id,
                                 settings.config.secret_key};
  std::string code = vault_sync::generate_pairing_code();
  vault_sync::PairingPayload payload =
      vault_sync::build_pairing_payload(*key, r2, vault_path, vault_sync::unix_seconds_now());
  vault_sync::wipe_pairing_r2_config(r2);
  std::string qr_data = vault_sync::encode_pairing_payload(payload);
  vault_sync::PairingServerOptions server_options;
  server_options.on_offer_used = [app = context.app, code](bool handed_out) {
    report_offer_used(app, code, handed_out);
  };
  auto started = vault_sync::start_pairing_server(std::move(payload), code, std::move(server_options));
  vault_sync::wipe_pairing_payload(payload);  // what a move may leave behind
  if (!started) {
    vault_sync::secure_zero(qr_data);
    return command_error(std::move(started).error());
  }
  std::shared_ptr<vault_sync::PairingServer> server = std::move(started).value();
  serve_offer(context.app, server);

  pairing.set_pairing_token(code);
  // A sender still here belongs to an offer made at the same time as this one: dropping it stops that server.
  (void)pairing.replace_server_stop(StopSender([server] { server->stop(); }));

  Json offer = Json::object();
  // Room for every member at once: a growing object copies its members (their keys are constant), and the copy
  // left behind would hold the QR text.
  offer.get_ref<Json::object_t&>().reserve(4);
  offer["qr_data"] = std::move(qr_data);
  offer["token"] = std::move(code);
  offer["ip"] = server->address();
  offer["port"] = server->port();
  return offer;
}

CommandResult cancel_pairing(const CommandContext& context) {
  auto& pairing = context.app.state<PairingState>();
  pairing.clear_pairing_token();
  if (auto stop = pairing.take_server_stop()) std::move(*stop).fire();
  return Json(nullptr);
}

CommandResult receive_pairing(const CommandContext& context, const std::string& vault_path, const std::string& ip,
                              std::uint16_t port, const std::string& token, std::string passphrase) {
  const ThreadTracesWipe traces;
  struct PassphraseWipe {
    std::string& text;
    ~PassphraseWipe() { vault_sync::secure_zero(text); }
  } passphrase_wipe{passphrase};
  // Checked before the fetch, which uses the offer up.
  if (!is_absolute_vault_path(vault_path)) return command_error(kRelativeVaultPath);

  // Fetch and key checks: a failure here changes nothing.
  vault_sync::PairingFetchOptions fetch_options;
  std::uint64_t cancel_hook = 0;
  if (context.cancel != nullptr) {
    cancel_hook = context.cancel->on_cancel([signal = fetch_options.cancel] { signal.cancel(); });
  }
  auto fetched = vault_sync::fetch_pairing_payload(ip, port, token, fetch_options);
  if (context.cancel != nullptr) context.cancel->remove_on_cancel(cancel_hook);
  if (!fetched) return command_error(std::move(fetched).error());
  vault_sync::PairingPayload& payload = fetched.value();
  auto key = decode_received_key(payload.masterKey);
  const WipedSettings settings{{payload.r2.bucket, payload.r2.accountId, payload.r2.accessKeyId, payload.r2.secretKey,
                                5, 2}};
  vault_sync::wipe_pairing_payload(payload);
  if (!key) return command_error(std::move(key).error());
  auto wrapped = vault_sync::wrap_master_key(passphrase, *key);
  vault_sync::secure_zero(passphrase);
  if (!wrapped) return command_error(wrapped.error().display());

  // The file steps: nothing may sync under the old key or settings meanwhile. Stopping the tasks does not wait for
  // a pass already running; the sync lock does, so that pass saves its state before the files change.
  stop_background_sync(context.app);
  {
    const CancelToken no_cancel;
    const std::optional<SyncLock::Guard> held =
        context.app.state<SyncKeyState>().sync_lock.acquire(context.cancel ? *context.cancel : no_cancel);
    if (!held) return command_error(kCancelled);
    auto written = vault_sync::write_received_sync_files(vault_path, *wrapped, settings.config);
    if (!written) return command_error(std::move(written).error());
    // A key remembered for this vault is the old one: left behind it would unlock the vault with it next time.
    forget_replaced_keychain_key(context.app.credentials(), vault_path);
    // Starter notes the user never touched would meet the other device's starter notes as notes added on both
    // sides: they go, so the first pass brings the other device's notes once each.
    (void)vault_sync::remove_unchanged_starter_notes(vault_path);
  }
  context.app.state<SyncKeyState>().set_master_key(*key);
  start_background_sync(context.app, vault_path);
  return Json(nullptr);
}

}  // namespace velmora
