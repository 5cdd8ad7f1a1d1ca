#pragma once
// The files of sync in the vault's `.velmora` folder, in one table: where each one lies, whether it describes this
// device alone or travels with the vault like any other file, and whether a cloud reset removes it. The scan, the
// sync pass, the cloud reset and the key and settings files all ask this table; none keeps a list of its own.
// Plain constants and pure functions; any thread.

#include <array>
#include <string_view>

namespace vault_sync {

// The vault's folder of the program's own files, below the vault root.
inline constexpr std::string_view kAppFolder = ".velmora";

// Vault-relative paths, "/" form.
inline constexpr std::string_view kSyncStateFile = ".velmora/sync-state.json";
inline constexpr std::string_view kHashCacheFile = ".velmora/sync-hash-cache.json";
inline constexpr std::string_view kChangeJournalFile = ".velmora/change-journal.json";
inline constexpr std::string_view kSessionQueueFile = ".velmora/session-queue.json";
inline constexpr std::string_view kDeviceIdFile = ".velmora/device-id";
inline constexpr std::string_view kSyncKeyFile = ".velmora/sync.key";
inline constexpr std::string_view kSyncConfigFile = ".velmora/sync-config.json";
inline constexpr std::string_view kPendingMergesFile = ".velmora/sync-pending-merges.json";
// What the interface's seeding wrote into this vault (pairing/starter_notes.h).
inline constexpr std::string_view kStarterNotesFile = ".velmora/starter-notes.json";
// Locked by the pass that runs on this vault (sync/vault_pass_lock.h); empty.
inline constexpr std::string_view kPassLockFile = ".velmora/sync-pass.lock";

enum class SyncFileScope {
  DevicePrivate,  // never scanned, never uploaded, and never written, deleted or settled from a remote entry
  Synced,         // scanned and synced like any vault file
};

struct SyncFile {
  std::string_view path;  // one of the constants above
  SyncFileScope scope;
  bool removed_by_reset;  // a cloud reset removes it before its fresh pass

  // The file's name inside `.velmora`.
  constexpr std::string_view name() const { return path.substr(kAppFolder.size() + 1); }
};

// The table. A reset removes its files in this order.
inline constexpr std::array<SyncFile, 10> kSyncFiles = {{
    {kSyncStateFile, SyncFileScope::DevicePrivate, true},
    {kHashCacheFile, SyncFileScope::DevicePrivate, true},
    {kChangeJournalFile, SyncFileScope::DevicePrivate, true},
    {kSessionQueueFile, SyncFileScope::DevicePrivate, true},
    {kDeviceIdFile, SyncFileScope::DevicePrivate, false},
    {kSyncKeyFile, SyncFileScope::DevicePrivate, false},
    {kSyncConfigFile, SyncFileScope::Synced, false},
    {kPendingMergesFile, SyncFileScope::DevicePrivate, false},
    {kStarterNotesFile, SyncFileScope::DevicePrivate, false},
    {kPassLockFile, SyncFileScope::DevicePrivate, false},
}};

// Is `path` a device-private file of the table, or a path below one's name ("/" and more)? Nothing can lie below a
// file: a peer's entry there would make a folder where this device's own file goes, so it is as private as the
// file. Compared byte for byte: a remote path is used only in its canonical spelling (`is_safe_relative_path`), so
// no other text can name these files.
bool is_device_private_path(std::string_view path);

// Is `name`, the name of a file directly inside `.velmora`, a device-private file of the table? Byte for byte: a
// case variant is another file.
bool is_device_private_name(std::string_view name);

}  // namespace vault_sync
