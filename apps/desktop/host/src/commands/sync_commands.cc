#include "commands/sync_commands.h"

#include <filesystem>
#include <optional>

#include "app/managed_states.h"
#include "commands/not_yet_built.h"
#include "local/local_files.h"
#include "records/command_results.h"
#include "records/sync_config.h"
#include "records/utf8.h"
#include "store/r2_store.h"
#include "sync/bucket_cleanup.h"
#include "sync/sync_engine.h"

namespace velmora {
namespace {

constexpr const char* kUnlockFirst = "Call unlock_sync first before syncing.";
constexpr const char* kNotConfigured = "Sync not configured. Add R2 credentials in Settings \u2192 Sync.";
constexpr const char* kCleanupUnlockFirst = "Unlock sync first.";
constexpr const char* kCleanupNotConfigured = "Sync not configured.";
constexpr const char* kCancelled = "sync cancelled: the application is closing";

// The opening of the bucket clean-ups: the key copy, then the vault's bucket settings. On success the engine the
// clean-up runs on; the key copy inside it zeroes itself when the engine goes.
vault_sync::Result<vault_sync::SyncEngine, std::string> cleanup_engine(SyncKeyState& keys, const std::string& vault_path) {
  std::optional<MasterKey> key = keys.copy_master_key();
  if (!key) return std::string(kCleanupUnlockFirst);
  const std::filesystem::path vault(vault_path);
  auto text = vault_sync::read_local_file(vault / ".velmora" / "sync-config.json");
  if (!text || !vault_sync::is_valid_utf8(*text)) return std::string(kCleanupNotConfigured);
  auto config = vault_sync::sync_config_from_json(*text);
  if (!config) return std::string(config.error());
  vault_sync::R2Store store(config->account_id, config->bucket, config->access_key_id, config->secret_key);
  return vault_sync::SyncEngine{std::move(store), vault, std::nullopt, std::move(*key)};
}

}  // namespace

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

CommandResult sync_now(const CommandContext& context, const std::string& vault_path) {
  SyncKeyState& keys = context.app.state<SyncKeyState>();
  // The copy zeroes itself when the command ends, whatever the outcome.
  std::optional<MasterKey> key = keys.copy_master_key();
  if (!key) return command_error(kUnlockFirst);

  const std::filesystem::path vault(vault_path);
  auto text = vault_sync::read_local_file(vault / ".velmora" / "sync-config.json");
  if (!text || !vault_sync::is_valid_utf8(*text)) return command_error(kNotConfigured);
  auto config = vault_sync::sync_config_from_json(*text);
  if (!config) return command_error(config.error());
  vault_sync::R2Store store(config->account_id, config->bucket, config->access_key_id, config->secret_key);

  // The settings and the key were taken before waiting, so a call that waited runs with what was current when
  // it began. Only the process shutting down cancels the wait.
  const CancelToken no_cancel;
  const std::optional<SyncLock::Guard> held = keys.sync_lock.acquire(context.cancel ? *context.cancel : no_cancel);
  if (!held) return command_error(kCancelled);
  const vault_sync::SyncEngine engine{std::move(store), vault, std::nullopt, std::move(*key)};
  auto result = vault_sync::sync_with_retry(engine);
  if (!result) return command_error(result.error().display());
  return Json::parse(vault_sync::serialize_sync_result(*result));
}

CommandResult gc_blobs(const CommandContext& context, const std::string& vault_path) {
  SyncKeyState& keys = context.app.state<SyncKeyState>();
  auto engine = cleanup_engine(keys, vault_path);
  if (!engine) return command_error(engine.error());

  const CancelToken no_cancel;
  const std::optional<SyncLock::Guard> held = keys.sync_lock.acquire(context.cancel ? *context.cancel : no_cancel);
  if (!held) return command_error(kCancelled);
  auto result = vault_sync::run_garbage_collection(*engine);
  if (!result) return command_error(result.error().display());
  return Json::parse(vault_sync::serialize_gc_result(*result));
}

CommandResult reset_sync_cloud(const CommandContext& context, const std::string& vault_path) {
  SyncKeyState& keys = context.app.state<SyncKeyState>();
  auto engine = cleanup_engine(keys, vault_path);
  if (!engine) return command_error(engine.error());

  // Held from before the listing until after the pass: no other pass may see the bucket half cleared.
  const CancelToken no_cancel;
  const std::optional<SyncLock::Guard> held = keys.sync_lock.acquire(context.cancel ? *context.cancel : no_cancel);
  if (!held) return command_error(kCancelled);
  auto removed = vault_sync::clear_bucket(engine->store);
  if (!removed) return command_error(removed.error().display());
  auto forgotten = vault_sync::remove_sync_state_files(engine->vault);
  if (!forgotten) return command_error(forgotten.error());
  auto pass = vault_sync::sync_with_retry(*engine);
  if (!pass) return command_error(pass.error().display());
  return Json::parse(vault_sync::serialize_reset_result({*removed, pass->uploaded}));
}

}  // namespace velmora
