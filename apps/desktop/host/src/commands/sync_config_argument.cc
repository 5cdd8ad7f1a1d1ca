/*
 * Turns the JSON settings argument into a typed record, stopping at the first problem. The four
 * texts are required and read in table order, then the two optional intervals. A failure returns
 * nothing and leaves its text in `detail`, so a half-filled record never reaches the caller.
 */
#include "commands/sync_config_argument.h"

#include <limits>

#include "commands/arguments.h"

namespace velmora {

std::optional<SyncConfigArgument> read_sync_config_argument(const Json& value, std::string& detail) {
  if (!value.is_object()) {
    detail = invalid_type(value, "struct SyncConfig");
    return std::nullopt;
  }
  SyncConfigArgument config;
  const struct {
    const char* name;
    std::string* field;
  } texts[] = {{"bucket", &config.bucket},
               {"account_id", &config.account_id},
               {"access_key_id", &config.access_key_id},
               {"secret_key", &config.secret_key}};
  // With both `bucket` and `secret_key` absent, `detail` names `bucket`, as the table's order
  // decides which failure is reported.
  for (const auto& entry : texts) {
    const auto it = value.find(entry.name);
    if (it == value.end()) {
      detail = std::string("missing field `") + entry.name + "`";
      return std::nullopt;
    }
    if (!it->is_string()) {
      detail = invalid_type(*it, "a string");
      return std::nullopt;
    }
    *entry.field = it->get<std::string>();
  }
  const struct {
    const char* name;
    std::uint64_t* field;
  } intervals[] = {{"poll_interval_secs", &config.poll_interval_secs},
                   {"watch_debounce_secs", &config.watch_debounce_secs}};
  for (const auto& entry : intervals) {
    const auto it = value.find(entry.name);
    // An absent interval keeps the default from the struct, while one that is present but
    // unreadable fails the whole record.
    if (it == value.end()) continue;
    if (!read_unsigned(*it, std::numeric_limits<std::uint64_t>::max(), "u64", *entry.field, detail)) {
      return std::nullopt;
    }
  }
  return config;
}

}  // namespace velmora
