#pragma once
// The vault's bucket settings in `.velmora/sync-config.json`: writing them (owner-only, never half-written),
// reading them back, and saving new settings, which also drops the vault's key file and sync state so that the
// next unlock starts the vault's sync afresh under a new master key. Blocking file work on the caller's thread;
// callers serialise writes for one vault.

#include <filesystem>
#include <string>

#include "records/result.h"
#include "records/sync_config.h"
#include "records/wrapped_key.h"

namespace vault_sync {

// `<vault>/.velmora/sync-config.json`.
std::filesystem::path sync_config_path(const std::filesystem::path& vault);

// Creates `<vault>/.velmora` when missing and writes `config` as its pretty eight-line text, replacing the whole
// file through a temporary file and a rename; the file ends readable and writable by the current user alone.
// Failure: the operating system's text; the earlier file, if any, is unchanged.
Result<void, std::string> write_sync_config(const std::filesystem::path& vault, const SyncConfig& config);

// Why a vault's settings could not be had: the file cannot be read as UTF-8 text (missing included), or its text
// is not a valid SyncConfig. `message` is the operating system's text, "stream did not contain valid UTF-8", or the
// reader's message with line and column.
struct SyncConfigReadError {
  enum Kind { Unreadable, Malformed };
  Kind kind = Unreadable;
  std::string message;
};

// Reads and parses the vault's settings file.
Result<SyncConfig, SyncConfigReadError> read_sync_config(const std::filesystem::path& vault);

// Removes `.velmora/sync.key` and then `.velmora/sync-state.json` where they exist, then write_sync_config. The
// first failure (the operating system's text) ends the call: a failed key removal leaves all three files as they
// were; a failed state removal leaves the settings unchanged with the key file already gone.
Result<void, std::string> replace_sync_config(const std::filesystem::path& vault, const SyncConfig& config);

// Gives the vault the master key and the settings of the vault's sync on another device: writes `wrapped` to
// `sync.key` (replacing the earlier key file in one rename, never removing it first: a vault left without one
// would make a new master key at its next unlock), removes `.velmora/sync-state.json` where it exists, so the
// first pass carries nothing of an earlier configuration, then writes `config`. The first failure (the operating
// system's text) ends the call: a failed key write leaves all three files as they were; a failed state removal
// leaves the new key file beside the earlier settings.
Result<void, std::string> write_received_sync_files(const std::filesystem::path& vault, const WrappedKey& wrapped,
                                                    const SyncConfig& config);

}  // namespace vault_sync
