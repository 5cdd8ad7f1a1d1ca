#pragma once
// The payload of a pairing offer and its QR data. The payload carries the master key and the bucket's secret
// access key in the clear: whoever holds it zeroes it with `wipe_pairing_payload` once it is used. No state; any
// thread.

#include <cstdint>
#include <string>

#include "crypto/secret_bytes.h"
#include "records/pairing_records.h"

namespace vault_sync {

// How long an offer may be fetched: `expiresAt` is the moment the payload is built plus this.
inline constexpr std::int64_t kPairingOfferLifetimeSeconds = 600;

// The vault's name as the payload carries it: the last name of `vault_path` (trailing separators and "."
// components ignored) when there is one and it is valid UTF-8; otherwise "vault" (the root, a path ending in "..").
std::string pairing_vault_name(const std::string& vault_path);

// Version 1, the key as 64 lower-case hexadecimal digits, a copy of `r2`, the vault's name and note count
// (count_notes over the whole vault), and `expiresAt` = `now_unix_seconds` + 600.
PairingPayload build_pairing_payload(MasterKeyView master_key, const PairingR2Config& r2,
                                     const std::string& vault_path, std::int64_t now_unix_seconds);

// The QR data: the payload's compact JSON text (keys in field order) as URL-safe base64 without padding. The
// intermediate JSON text is zeroed before this returns.
std::string encode_pairing_payload(const PairingPayload& payload);

// Overwrites every text of the payload (the key and the bucket settings among them) with zeros and empties it.
void wipe_pairing_payload(PairingPayload& payload);
// The same for the bucket settings alone.
void wipe_pairing_r2_config(PairingR2Config& r2);

}  // namespace vault_sync
