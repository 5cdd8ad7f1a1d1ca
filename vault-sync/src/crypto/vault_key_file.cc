/*
 * Turns a passphrase into a vault's master key, by way of the wrapped key stored in the vault.
 * Opening either parses the existing key file or, when there is none, creates a wrapped key and
 * writes it. Both paths then meet in the same unwrap step, so a new key is returned only after it
 * has been stored and opened again.
 */
#include "crypto/vault_key_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "crypto/master_key.h"
#include "crypto/private_file.h"
#include "local/local_files.h"
#include "records/wrapped_key.h"
#include "state/sync_files.h"

namespace vault_sync {

std::filesystem::path sync_key_path(const std::filesystem::path& vault) { return vault / kSyncKeyFile; }

Result<void, std::string> write_vault_key_file(const std::filesystem::path& vault, const WrappedKey& wrapped) {
  std::error_code error;
  std::filesystem::create_directories(vault / kAppFolder, error);
  if (error) return error.message();
  const std::string text = serialize_wrapped_key(wrapped);
  error = write_private_file(sync_key_path(vault),
                             std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (error) return error.message();
  return {};
}

Result<MasterKey, std::string> open_vault_master_key(const std::filesystem::path& vault, std::string_view passphrase) {
  std::error_code error;
  std::filesystem::create_directories(vault / kAppFolder, error);
  if (error) return error.message();

  const std::filesystem::path key_path = sync_key_path(vault);
  WrappedKey wrapped;
  struct stat metadata {};
  if (::stat(key_path.c_str(), &metadata) == 0) {
    auto text = read_local_file(key_path, kMaxSmallStateFileBytes);
    if (!text) return text.error().io_code().message();
    auto parsed = wrapped_key_from_json(*text);
    if (!parsed) return std::move(parsed).error();
    // From here a wrong passphrase shows up only in the unwrap below, which writes nothing, so the
    // key file stays as it is.
    wrapped = std::move(parsed).value();
  } else if (errno == ENOENT) {
    auto created = create_wrapped_key(passphrase);
    if (!created) return created.error().display();
    wrapped = std::move(created).value();
    // Must succeed before the key is handed out: data sealed under a key that was not saved could
    // not be opened later.
    if (auto written = write_vault_key_file(vault, wrapped); !written) return std::move(written).error();
  } else {
    // Nothing has run since the failed stat, so errno still holds its reason. Creating a key here
    // could replace one that exists but cannot be reached.
    return std::error_code(errno, std::generic_category()).message();
  }

  auto master_key = unwrap_master_key(passphrase, wrapped);
  if (!master_key) return master_key.error().display();
  return std::move(master_key).value();
}

}  // namespace vault_sync
