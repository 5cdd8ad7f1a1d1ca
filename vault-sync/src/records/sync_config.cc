#include "records/sync_config.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "records/json_reader.h"
#include "records/pretty_json.h"

namespace vault_sync {
namespace {

constexpr auto kU64Max = std::numeric_limits<std::uint64_t>::max();

SyncConfig read_sync_config(json::JsonReader& reader) {
  SyncConfig c;
  const json::FieldReader fields[] = {
      {"bucket", true, true, [&](json::JsonReader& r) { c.bucket = r.read_string(); }},
      {"account_id", true, true, [&](json::JsonReader& r) { c.account_id = r.read_string(); }},
      {"access_key_id", true, true, [&](json::JsonReader& r) { c.access_key_id = r.read_string(); }},
      {"secret_key", true, true, [&](json::JsonReader& r) { c.secret_key = r.read_string(); }},
      {"poll_interval_secs", false, false,
       [&](json::JsonReader& r) { c.poll_interval_secs = r.read_unsigned(kU64Max, "u64"); }},
      {"watch_debounce_secs", false, false,
       [&](json::JsonReader& r) { c.watch_debounce_secs = r.read_unsigned(kU64Max, "u64"); }},
  };
  json::read_struct(reader, "SyncConfig", fields);
  return c;
}

}  // namespace

std::string serialize_sync_config(const SyncConfig& c) {
  json::PrettyObjectWriter w;
  w.string_field("bucket", c.bucket);
  w.string_field("account_id", c.account_id);
  w.string_field("access_key_id", c.access_key_id);
  w.string_field("secret_key", c.secret_key);
  w.u64_field("poll_interval_secs", c.poll_interval_secs);
  w.u64_field("watch_debounce_secs", c.watch_debounce_secs);
  return w.finish();
}

Result<SyncConfig, std::string> sync_config_from_json(std::string_view text) {
  return json::read_whole_text<SyncConfig>(text, false, read_sync_config);
}

Result<SyncConfig, std::string> sync_config_from_value(const nlohmann::json& value) {
  // The value is written out again and read by the same strict reader in its parsed-value mode; a parsed
  // object cannot hold a key twice, so only the forms of the values and the array length matter here.
  const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return json::read_whole_text<SyncConfig>(text, true, read_sync_config);
}

}  // namespace vault_sync
