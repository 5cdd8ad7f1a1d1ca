#pragma once
// The file watcher with its debounce task: a background task that owns a recursive watch of the vault and runs a
// pass once the vault's notes have been quiet for `debounce` seconds after a change (each change restarts the
// quiet period, so a burst of saves makes one pass). A pass that left vault files saved while it ran counts as a
// change itself, so the next pass comes one quiet period later. The pass holds the sync lock, which is free while
// the task waits, and is reported in `sync-poll-status`; a pass cut short by a stop reports nothing. The task keeps the
// vault path, the settings and a copy of the key of its start; the copy is zeroed when the task ends, and the
// watching stops with it.

#include <cstdint>
#include <string>

#include "records/result.h"
#include "runtime/app_handle.h"

namespace velmora {

// In this order: stops the running debounce task; a debounce of 0 ends there, successfully. Otherwise copies the
// key and reads the vault's settings (the texts of start_sync_poller), opens the change channel, watches the vault
// with on_watch_event as the callback (the watcher's text when a folder cannot be watched), starts the debounce
// task and stores its handle. On failure nothing runs and the key copy is zeroed. A debounce too large for the
// clock means a quiet period that never ends. Starts and stops of the watcher are serialised; the new task begins
// only once the one it replaces has ended.
vault_sync::Result<void, std::string> start_file_watcher(const AppHandle& app, const std::string& vault_path,
                                                         std::uint64_t debounce_secs);

// Takes the debounce task's handle out and aborts it, which ends the watching. Does not wait. Nothing when none
// runs.
void stop_file_watcher(const AppHandle& app);

}  // namespace velmora
