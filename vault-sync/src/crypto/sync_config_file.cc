/*
 * Writes, reads and replaces a vault's settings file, and clears the neighbouring key and state
 * files when the settings change. Both functions that install new settings end in
 * write_sync_config, so the settings appear only after the steps before them have succeeded. Text
 * holding the settings is wiped as soon as it has been written or parsed, before the outcome is
 * examined. Failures come back as values that carry a message.
 */
#include "crypto/sync_config_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "crypto/private_file.h"
#include "crypto/secret_bytes.h"
#include "crypto/vault_key_file.h"
#include "local/local_files.h"
#include "records/utf8.h"
#include "state/sync_files.h"

namespace vault_sync {
namespace {

std::string os_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// Removes `path` when its metadata can be read; a path that cannot be asked about is left alone.
Result<void, std::string> remove_if_present(const std::filesystem::path& path) {
  struct stat metadata {};
  if (::stat(path.c_str(), &metadata) != 0) return {};
  // A folder in the file's place passes the stat above and fails here, so the caller stops.
  if (::unlink(path.c_str()) != 0) return os_text(errno);
  return {};
}

}  // namespace

std::filesystem::path sync_config_path(const std::filesystem::path& vault) { return vault / kSyncConfigFile; }

Result<void, std::string> write_sync_config(const std::filesystem::path& vault, const SyncConfig& config) {
  std::error_code error;
  std::filesystem::create_directories(vault / kAppFolder, error);
  if (error) return error.message();
  std::string text = serialize_sync_config(config);
  error = write_private_file(sync_config_path(vault),
                             std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  // Wiped before the error is checked, so that a failed write does not skip it.
  secure_zero(text);  // holds the secret access key
  if (error) return error.message();
  return {};
}

Result<SyncConfig, SyncConfigReadError> read_sync_config(const std::filesystem::path& vault) {
  auto text = read_local_file(sync_config_path(vault), kMaxSmallStateFileBytes);
  if (!text) return SyncConfigReadError{SyncConfigReadError::Unreadable, text.error().io_code().message()};
  if (!is_valid_utf8(*text)) {
    // Text that is not valid UTF-8 may still contain the secret access key, so this early return
    // wipes it too.
    secure_zero(*text);
    return SyncConfigReadError{SyncConfigReadError::Unreadable, "stream did not contain valid UTF-8"};
  }
  auto config = sync_config_from_json(*text);
  secure_zero(*text);
  if (!config) return SyncConfigReadError{SyncConfigReadError::Malformed, std::move(config).error()};
  return std::move(config).value();
}

Result<void, std::string> replace_sync_config(const std::filesystem::path& vault, const SyncConfig& config) {
  if (auto removed = remove_if_present(sync_key_path(vault)); !removed) return removed;
  // Goes before the settings are written: new settings must not sit beside the sync state of the
  // earlier ones.
  if (auto removed = remove_if_present(vault / kSyncStateFile); !removed) return removed;
  return write_sync_config(vault, config);
}

Result<void, std::string> write_received_sync_files(const std::filesystem::path& vault, const WrappedKey& wrapped,
                                                    const SyncConfig& config) {
  // The key goes first, so a failure here returns with the earlier state and settings still
  // matching the earlier key.
  if (auto written = write_vault_key_file(vault, wrapped); !written) return written;
  if (auto removed = remove_if_present(vault / kSyncStateFile); !removed) return removed;
  return write_sync_config(vault, config);
}

}  // namespace vault_sync
