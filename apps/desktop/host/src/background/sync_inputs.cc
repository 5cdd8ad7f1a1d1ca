/*
 * Gathers the key and settings for a pass, turning each failure into the text to answer.
 */
#include "background/sync_inputs.h"

#include <filesystem>

#include "crypto/sync_config_file.h"

namespace velmora {

vault_sync::Result<SyncInputs, std::string> read_sync_inputs(const SyncKeyState& keys, const std::string& vault_path,
                                                             const RefusalTexts& texts) {
  std::optional<MasterKey> key = keys.copy_master_key();
  // Checked before the file is read, so a locked vault without settings answers `unlock_first`.
  if (!key) return std::string(texts.unlock_first);
  auto config = vault_sync::read_sync_config(vault_path);
  if (!config) {
    // Other errors keep their own message.
    if (config.error().kind == vault_sync::SyncConfigReadError::Unreadable) return std::string(texts.not_configured);
    return std::move(config.error().message);
  }
  return SyncInputs{std::move(*key), std::move(*config)};
}

}  // namespace velmora
