#pragma once
// The bucket settings of one vault with the two background intervals, as kept in `.velmora/sync-config.json` and
// as the parsed `config` argument of `save_sync_config`. Plain value; the functions keep no state and are safe
// on any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "records/result.h"

namespace vault_sync {

struct SyncConfig {
  std::string bucket;
  std::string account_id;
  std::string access_key_id;
  std::string secret_key;
  std::uint64_t poll_interval_secs = 5;
  std::uint64_t watch_debounce_secs = 2;

  friend bool operator==(const SyncConfig&, const SyncConfig&) = default;
};

// The pretty text of `sync-config.json`: eight lines, two-space indent, keys in field order, no final newline.
std::string serialize_sync_config(const SyncConfig& config);

// Reads the whole text of `sync-config.json` (an object, or an array of the fields in order; the two intervals
// may be left out and default to 5 and 2). Failure: the reader's message followed by " at line L column C".
Result<SyncConfig, std::string> sync_config_from_json(std::string_view text);

// Reads the already parsed `config` argument. Failure: the bare message, without a position.
Result<SyncConfig, std::string> sync_config_from_value(const nlohmann::json& value);

}  // namespace vault_sync
