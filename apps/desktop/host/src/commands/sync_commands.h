#pragma once
// Bodies of the sync engine and background-sync commands.

#include <cstdint>
#include <string>

#include "commands/command_table.h"

namespace velmora {

// Wakes the interval poller for a pass at once, without its change check (a poller busy with a cycle runs one
// more right after it); nothing when no poller runs. Answers null.
CommandResult trigger_sync(const CommandContext& context);
// (Re)starts the interval poller (start_sync_poller); 0 only stops it, and the listing of a clean-up under way
// with it. Answers null or the start's text.
CommandResult set_auto_sync(const CommandContext& context, const std::string& vault_path, std::uint64_t interval_secs);
// (Re)starts the file watcher with its debounce task (start_file_watcher); 0 only stops it. Answers null or the
// start's text.
CommandResult set_file_watch(const CommandContext& context, const std::string& vault_path,
                             std::uint64_t debounce_secs);

// Task commands that hold the sync lock for their work. Each refuses without a key or readable settings before it
// waits for the lock (sync_now: "Call unlock_sync first before syncing." / "Sync not configured. Add R2
// credentials in Settings → Sync."; the clean-ups: "Unlock sync first." / "Sync not configured."; the JSON reader's
// text for settings that do not parse), then reads key and settings again once it holds the lock, so it never runs
// with ones replaced while it waited. Their store requests stop when the process shuts down.
// One pass with its reruns; answers the SyncResult or the pass's error text.
CommandResult sync_now(const CommandContext& context, const std::string& vault_path);
// Garbage collection; answers the GcResult or the error text. While it lists the bucket, a close request, a stop
// of background sync or turning auto-sync off ends it before the next page ("store: listing stopped: LIST").
CommandResult gc_blobs(const CommandContext& context, const std::string& vault_path);
// Empties the bucket, forgets the local sync state and uploads the vault afresh; answers the ResetResult or the
// error text. Its listing stops as garbage collection's does; once the clearing has begun, it goes on.
CommandResult reset_sync_cloud(const CommandContext& context, const std::string& vault_path);

}  // namespace velmora
