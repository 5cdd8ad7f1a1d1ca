#include "commands/host_commands.h"

#include "commands/pairing_commands.h"
#include "commands/sync_commands.h"
#include "commands/sync_key_commands.h"
#include "commands/vault_commands.h"
#include "crypto/secret_bytes.h"
#include "records/sync_config.h"

namespace velmora {
namespace {

// Arguments are taken one statement at a time so the first failing key, in parameter order, decides the error.
using Ctx = const CommandContext&;
using Args = const Arguments&;

// The `config` record, read by the sync library's reader of the parsed argument: the array form, a wrong value
// reported before any missing key, and defaults only for absent intervals all come out as for the settings file.
vault_sync::SyncConfig sync_config(Args args, std::string_view key) {
  auto config = vault_sync::sync_config_from_value(nlohmann::json(args.value(key)));
  if (!config) args.fail(key, config.error());
  return std::move(config).value();
}

void add(CommandTable& table, const char* name, RunMode mode, CommandHandler handler,
         std::vector<std::string> secret_keys = {}) {
  table.add(CommandEntry{name, mode, {kMainWindowLabel}, std::move(handler), std::move(secret_keys)});
}

}  // namespace

CommandTable host_command_table() {
  constexpr auto Sync = RunMode::Synchronous;
  constexpr auto Task = RunMode::Task;
  CommandTable t;

  // Vault commands.
  add(t, "init_vault", Sync, [](Ctx c, Args a) { return init_vault(c, a.text("path")); });
  add(t, "check_vault", Sync, [](Ctx c, Args a) { return check_vault(c, a.text("path")); });
  add(t, "open_vault_scope", Sync, [](Ctx c, Args a) { return open_vault_scope(c, a.text("path")); });
  add(t, "vault_size", Sync, [](Ctx c, Args a) { return vault_size(c, a.text("path")); });
  add(t, "open_path", Sync, [](Ctx c, Args a) { return open_path(c, a.text("path")); });
  add(t, "pick_folder", Task, [](Ctx c, Args) { return pick_folder(c); });
  add(t, "pick_file", Task, [](Ctx c, Args) { return pick_file(c); });

  // Sync keys and bucket settings.
  add(t, "save_sync_config", Sync, [](Ctx c, Args a) {
    const auto vault_path = a.text("vaultPath");
    const auto config = sync_config(a, "config");
    return save_sync_config(c, vault_path, config);
  });
  add(t, "unlock_sync", Sync, [](Ctx c, Args a) {
    const auto vault_path = a.text("vaultPath");
    auto passphrase = a.text("passphrase");
    bool remember = false;
    try {
      remember = a.boolean("remember");
    } catch (const ArgumentError&) {
      vault_sync::secure_zero(passphrase);
      throw;
    }
    return unlock_sync(c, vault_path, std::move(passphrase), remember);
  }, {"passphrase"});
  add(t, "try_auto_unlock", Sync, [](Ctx c, Args a) { return try_auto_unlock(c, a.text("vaultPath")); });
  add(t, "forget_keychain_key", Sync, [](Ctx c, Args a) { return forget_keychain_key(c, a.text("vaultPath")); });
  add(t, "validate_r2_config", Task, [](Ctx c, Args a) {
    const auto bucket = a.text("bucket");
    const auto account_id = a.text("accountId");
    const auto access_key_id = a.text("accessKeyId");
    const auto secret_key = a.text("secretKey");
    return validate_r2_config(c, bucket, account_id, access_key_id, secret_key);
  });

  // Sync engine and background sync.
  add(t, "trigger_sync", Sync, [](Ctx c, Args) { return trigger_sync(c); });
  add(t, "set_auto_sync", Sync, [](Ctx c, Args a) {
    const auto vault_path = a.text("vaultPath");
    const auto interval_secs = a.u64("intervalSecs");
    return set_auto_sync(c, vault_path, interval_secs);
  });
  add(t, "set_file_watch", Sync, [](Ctx c, Args a) {
    const auto vault_path = a.text("vaultPath");
    const auto debounce_secs = a.u64("debounceSecs");
    return set_file_watch(c, vault_path, debounce_secs);
  });
  add(t, "sync_now", Task, [](Ctx c, Args a) { return sync_now(c, a.text("vaultPath")); });
  add(t, "gc_blobs", Task, [](Ctx c, Args a) { return gc_blobs(c, a.text("vaultPath")); });
  add(t, "reset_sync_cloud", Task, [](Ctx c, Args a) { return reset_sync_cloud(c, a.text("vaultPath")); });

  // Device pairing.
  // Its answer holds the vault key (in the QR data).
  t.add(CommandEntry{"generate_pairing_payload", Task, {kMainWindowLabel},
                     [](Ctx c, Args a) { return generate_pairing_payload(c, a.text("vaultPath")); }, {}, true});
  add(t, "cancel_pairing", Sync, [](Ctx c, Args) { return cancel_pairing(c); });
  add(t, "receive_pairing", Task, [](Ctx c, Args a) {
    const auto vault_path = a.text("vaultPath");
    const auto ip = a.text("ip");
    const auto port = a.u16("port");
    const auto token = a.text("token");
    auto passphrase = a.text("passphrase");
    return receive_pairing(c, vault_path, ip, port, token, std::move(passphrase));
  }, {"passphrase"});

  return t;
}

}  // namespace velmora
