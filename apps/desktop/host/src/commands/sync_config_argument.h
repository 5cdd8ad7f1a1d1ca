#pragma once
// The `config` argument of save_sync_config: the bucket settings with their snake_case keys.
// Until the sync library's own settings record is merged in, the host reads the argument into this value; the
// body converts it. The two intervals are optional (5 and 2 seconds when absent); unknown keys are ignored.

#include <cstdint>
#include <optional>
#include <string>

#include "commands/command_call.h"

namespace velmora {

struct SyncConfigArgument {
  std::string bucket;
  std::string account_id;
  std::string access_key_id;
  std::string secret_key;
  std::uint64_t poll_interval_secs = 5;
  std::uint64_t watch_debounce_secs = 2;
};

// Reads the record. On failure returns nothing and sets `detail` to the JSON reader's text: "missing field `<name>`"
// for an absent required field, or the type description of a field (or of a payload that is not an object).
std::optional<SyncConfigArgument> read_sync_config_argument(const Json& value, std::string& detail);

}  // namespace velmora
