#pragma once
// What a set-up device hands to a device that joins its vault's sync: the master key, the bucket settings and a
// little about the vault. Unlike the vault's files these records use camelCase keys. Plain values; the functions
// keep no state and are safe on any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/json_reader.h"
#include "records/result.h"

namespace vault_sync {

struct PairingR2Config {
  std::string bucket;
  std::string accountId;
  std::string accessKeyId;
  std::string secretKey;

  friend bool operator==(const PairingR2Config&, const PairingR2Config&) = default;
};

struct PairingPayload {
  std::uint8_t v = 1;          // format version
  std::string masterKey;       // 64 lower-case hex digits; not checked by the reader
  PairingR2Config r2;
  std::string vaultName;
  std::uint64_t noteCount = 0;
  std::int64_t expiresAt = 0;  // Unix seconds

  friend bool operator==(const PairingPayload&, const PairingPayload&) = default;
};

// Compact text with the keys in field order (what the QR data encodes).
std::string serialize_pairing_payload(const PairingPayload& payload);
// Compact text with the keys sorted at both levels: the text of pairing_payload_to_value(payload).dump(), which
// the pairing endpoint answers. Both writers reserve their whole result at once, so zeroing the returned text
// leaves no other copy of the secrets behind.
std::string serialize_pairing_payload_sorted(const PairingPayload& payload);

// JSON values (objects with sorted keys, as the pairing endpoint sends them).
nlohmann::json pairing_r2_config_to_value(const PairingR2Config& config);
nlohmann::json pairing_payload_to_value(const PairingPayload& payload);

// Reads the endpoint's answer: a whole text holding one payload (object or array form, every field required).
// Failure: the reader's message followed by " at line L column C".
Result<PairingPayload, std::string> pairing_payload_from_json(std::string_view bytes);

// Reads the next value of `reader` as the nested bucket settings (object or array of four texts).
PairingR2Config pairing_r2_config_from_json(json::JsonReader& reader);

}  // namespace vault_sync
