/*
 * Moves the vault's master key between passphrase, keychain and SyncKeyState, and keeps background
 * sync in step with it. Both unlock paths put the key into the shared state first and start the
 * poller and the file watcher after. Saving settings or forgetting the key clears that state and
 * stops the tasks. Checking bucket credentials stands apart: it works on its arguments alone and
 * touches no key.
 */
#include "commands/sync_key_commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "background/file_watch_task.h"
#include "background/sync_poller.h"
#include "crypto/secret_bytes.h"
#include "crypto/sync_config_file.h"
#include "crypto/vault_key_file.h"
#include "keys/keychain.h"
#include "runtime/cancel_bridge.h"
#include "store/listing.h"
#include "store/r2_store.h"

namespace velmora {
namespace {

// Puts `key` into SyncKeyState; the key held before is overwritten with zeros there.
void put_master_key(const AppHandle& app, const vault_sync::MasterKey& key) {
  app.state<SyncKeyState>().set_master_key(key);
}

}  // namespace

// The platform's own rule applies: on Windows a path without a drive, such as `/vault`, is not
// absolute.
bool is_absolute_vault_path(const std::string& vault_path) { return std::filesystem::path(vault_path).is_absolute(); }

namespace {

void send_keychain_status(const AppHandle& app, const char* status) {
  app.events().emit("sync-keychain-status", Json{{"status", status}});
}

}  // namespace

void stop_background_sync(const AppHandle& app) {
  stop_sync_poller(app);
  stop_file_watcher(app);
  app.state<SyncKeyState>().stop_listing();
}

// Intervals of 0 and 2 leave the poller stopped and start the watcher. Unreadable settings or a
// failed start are not reported, so an unlock still succeeds without background sync.
void start_background_sync(const AppHandle& app, const std::string& vault_path) {
  const auto config = vault_sync::read_sync_config(vault_path);
  if (!config) return;
  (void)start_sync_poller(app, vault_path, config->poll_interval_secs);
  (void)start_file_watcher(app, vault_path, config->watch_debounce_secs);
}

CommandResult save_sync_config(const CommandContext& context, const std::string& vault_path,
                               const vault_sync::SyncConfig& config) {
  if (!is_absolute_vault_path(vault_path)) return command_error(kRelativeVaultPath);
  // The key file is about to go: nothing may keep syncing, or sealing new objects, under the old key, and no
  // remembered copy may bring it back at the next start.
  stop_background_sync(context.app);
  context.app.state<SyncKeyState>().clear_master_key();
  forget_replaced_keychain_key(context.app.credentials(), vault_path);
  auto saved = vault_sync::replace_sync_config(vault_path, config);
  // The tasks are stopped and the key cleared by now, so even a failed save leaves sync locked
  // until the next unlock.
  if (!saved) return command_error(std::move(saved).error());
  return Json(nullptr);
}

// Takes the passphrase by value to have its own copy to overwrite, which happens on the refusal
// path too and before the key result is looked at.
CommandResult unlock_sync(const CommandContext& context, const std::string& vault_path, std::string passphrase,
                          bool remember) {
  if (!is_absolute_vault_path(vault_path)) {
    vault_sync::secure_zero(passphrase);
    return command_error(kRelativeVaultPath);
  }
  auto key = vault_sync::open_vault_master_key(vault_path, passphrase);
  vault_sync::secure_zero(passphrase);
  if (!key) return command_error(std::move(key).error());

  if (remember) {
    // A keychain failure is only logged: the key still unlocks this session, it just isn't
    // remembered.
    if (auto stored = store_keychain_key(context.app.credentials(), vault_path, *key); !stored) {
      std::fprintf(stderr, "[keychain] save failed: %s\n", stored.error().c_str());
    }
  }
  put_master_key(context.app, *key);
  start_background_sync(context.app, vault_path);
  return Json(nullptr);
}

// Answers null in every case; the outcome travels in the status event, where a load error and an
// absent key both read "none".
CommandResult try_auto_unlock(const CommandContext& context, const std::string& vault_path) {
  auto key = load_keychain_key(context.app.credentials(), vault_path);
  if (!key) {
    std::fprintf(stderr, "[keychain] auto-unlock load error: %s\n", key.error().c_str());
    send_keychain_status(context.app, "none");
  } else if (!key->has_value()) {
    send_keychain_status(context.app, "none");
  } else {
    put_master_key(context.app, **key);
    start_background_sync(context.app, vault_path);
    send_keychain_status(context.app, "unlocked");
  }
  return Json(nullptr);
}

CommandResult forget_keychain_key(const CommandContext& context, const std::string& vault_path) {
  // Deletion comes first, so if it fails the command returns with the key still held and
  // background sync untouched.
  if (auto deleted = delete_keychain_key(context.app.credentials(), vault_path); !deleted) {
    return command_error(std::move(deleted).error());
  }
  context.app.state<SyncKeyState>().clear_master_key();
  stop_background_sync(context.app);
  return Json(nullptr);
}

CommandResult validate_r2_config(const CommandContext& context, const std::string& bucket,
                                 const std::string& account_id, const std::string& access_key_id,
                                 const std::string& secret_key) {
  // Shutting the runtime down cuts a listing short instead of waiting out its network time limits.
  vault_sync::StoreOptions options;
  // Declared before the store and so destroyed after it, which keeps the bridge in place for the
  // whole listing.
  const CancelBridge bridge(context.cancel, options.cancel);
  const vault_sync::R2Store store(account_id, bucket, access_key_id, secret_key, options);
  auto listing = vault_sync::list_objects(store);
  if (!listing) return command_error(listing.error().display());
  return Json(nullptr);
}

}  // namespace velmora
