#include "background/sync_inputs.h"

#include <filesystem>

#include "local/local_files.h"
#include "records/utf8.h"

namespace velmora {

vault_sync::Result<SyncInputs, std::string> read_sync_inputs(const SyncKeyState& keys, const std::string& vault_path,
                                                             const RefusalTexts& texts) {
  std::optional<MasterKey> key = keys.copy_master_key();
  if (!key) return std::string(texts.unlock_first);
  auto text = vault_sync::read_local_file(std::filesystem::path(vault_path) / ".velmora" / "sync-config.json");
  if (!text || !vault_sync::is_valid_utf8(*text)) return std::string(texts.not_configured);
  auto config = vault_sync::sync_config_from_json(*text);
  if (!config) return std::string(config.error());
  return SyncInputs{std::move(*key), std::move(*config)};
}

}  // namespace velmora
