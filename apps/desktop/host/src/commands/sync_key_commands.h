#pragma once
// Bodies of the sync key and bucket-settings commands: unlocking sync with the passphrase or a remembered key,
// forgetting the remembered key, saving the bucket settings and proving them against the bucket.

#include <string>

#include "commands/command_table.h"
#include "records/sync_config.h"

namespace velmora {

// Stops the interval poller, then the debounce task (which owns the file watcher): stop_sync_poller and
// stop_file_watcher; and the listing of a bucket clean-up, if one is listing (SyncKeyState::stop_listing). Does not
// wait for them to end; a pass under way stops within about a second, reporting nothing. Harmless when none runs.
void stop_background_sync(const AppHandle& app);

// Starts background sync for the vault when it has settings that read: start_sync_poller with their
// `poll_interval_secs`, then start_file_watcher with their `watch_debounce_secs` (each first stops the task it
// replaces; 0 leaves that one stopped). A vault without settings, or with settings that do not parse, starts
// nothing; the failure of either start is not reported and does not keep the other from starting. Needs the key
// in SyncKeyState already.
void start_background_sync(const AppHandle& app, const std::string& vault_path);

// The answer to a vault path that is empty or relative: joined to `.velmora` it would put the key and the settings
// in whatever folder the process happens to run in.
inline constexpr const char* kRelativeVaultPath = "vault path must be an absolute folder path";
bool is_absolute_vault_path(const std::string& vault_path);

// Stops background sync and clears the key held in memory (zeroed) before the settings are replaced, since a
// running poller or watcher would otherwise go on with the old key and settings, and deletes the key remembered for
// `vault_path` in the credential store (a failure there is one "[keychain] delete failed: …" line on standard
// error, nothing more); then removes `.velmora/sync.key` and `.velmora/sync-state.json` where present and writes
// `.velmora/sync-config.json` (owner-only, through a temporary file). Answers null, or the operating system's text
// of the first failure.
// An empty or relative `vault_path` answers "vault path must be an absolute folder path" and changes nothing.
CommandResult save_sync_config(const CommandContext& context, const std::string& vault_path,
                               const vault_sync::SyncConfig& config);

// Opens the vault's key file with `passphrase` (creating a new master key when the vault has none), remembers the
// key in the credential store when `remember` is set (a failure there is only reported on standard error), puts
// the key in SyncKeyState in place of the one held before, and starts background sync when the vault has
// readable settings. Answers null, or the text of the key file or key failure; nothing changes on failure.
// An empty or relative `vault_path` answers "vault path must be an absolute folder path" before any file is
// touched. `passphrase` is overwritten with zeros before this returns.
CommandResult unlock_sync(const CommandContext& context, const std::string& vault_path, std::string passphrase,
                          bool remember);

// Unlocks with the key remembered for exactly `vault_path`, if any, and tells the interface in the event
// `sync-keychain-status` ({"status":"unlocked"} or {"status":"none"}). Always answers null.
CommandResult try_auto_unlock(const CommandContext& context, const std::string& vault_path);

// Deletes the remembered key of `vault_path` (nothing remembered counts as deleted), then clears the key in
// memory and stops background sync. Answers null, or the credential store's text, in which case nothing else
// changes. The key file stays, so the passphrase unlocks again.
CommandResult forget_keychain_key(const CommandContext& context, const std::string& vault_path);

// Task command: lists the whole bucket with these settings, touching no file and no state. Answers null, or the
// listing's sync error text ("store: HTTP 403: LIST", "store: <transport error>").
CommandResult validate_r2_config(const CommandContext& context, const std::string& bucket,
                                 const std::string& account_id, const std::string& access_key_id,
                                 const std::string& secret_key);

}  // namespace velmora
