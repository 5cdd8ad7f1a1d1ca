// Fuzz entry point for the record readers: whatever the bytes, no reader may crash, a failed read must give a
// message with its position (and no record), and a record that reads must write back to text that reads to the
// same record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/json_date_field.h"
#include "records/manifest.h"
#include "records/pairing_records.h"
#include "records/state_records.h"
#include "records/sync_config.h"
#include "records/sync_state.h"
#include "records/wrapped_key.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

template <class Record, class Read, class Write>
void check_reader(std::string_view text, Read read, Write write) {
  auto first = read(text);
  if (!first.ok()) {
    require(first.error().find(" at line ") != std::string::npos);
    return;
  }
  const std::string written = write(first.value());
  auto second = read(written);
  require(second.ok());
  require(second.value() == first.value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vault_sync;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  check_reader<Manifest>(text, manifest_from_json, serialize_manifest);
  check_reader<SyncState>(text, sync_state_from_json, serialize_sync_state);
  check_reader<SyncConfig>(text, sync_config_from_json, serialize_sync_config);
  check_reader<WrappedKey>(text, wrapped_key_from_json, serialize_wrapped_key);
  check_reader<PairingPayload>(text, pairing_payload_from_json, serialize_pairing_payload);
  check_reader<ChangeJournal>(text, change_journal_from_json, serialize_change_journal);
  check_reader<SessionQueue>(text, session_queue_from_json, serialize_session_queue);

  auto cache = file_hash_cache_from_json(text);
  if (cache.ok()) {
    auto again = file_hash_cache_from_json(serialize_file_hash_cache(cache.value()));
    require(again.ok() && again->entries == cache->entries);
  } else {
    require(cache.error().find(" at line ") != std::string::npos);
  }

  (void)json_date_field(text);

  const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_discarded()) {
    auto config = sync_config_from_value(value);
    if (!config.ok()) require(!config.error().empty() && config.error().find(" at line ") == std::string::npos);
  }
  return 0;
}
