/*
 * Gathers the key, the bucket settings and facts about the vault into one payload, turns that into
 * QR text, and zeroes the secrets afterwards. Encoding only reads the payload, so the same one can
 * be encoded and then served; wiping comes after its last use.
 */
#include "pairing/pairing_payload.h"

#include <string_view>
#include <vector>

#include "pairing/note_count.h"
#include "records/byte_codecs.h"
#include "records/utf8.h"

namespace vault_sync {

std::string pairing_vault_name(const std::string& vault_path) {
  std::string_view last;
  std::string_view rest = vault_path;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (!part.empty() && part != ".") last = part;
    // Leaves before the next step: npos + 1 wraps to 0, so nothing would be removed and the loop
    // would never end.
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  // A final ".." is kept in `last` rather than resolved, so "/home/u/.." gives "vault", not
  // "home".
  if (last.empty() || last == ".." || !is_valid_utf8(last)) return "vault";
  return std::string(last);
}

PairingPayload build_pairing_payload(MasterKeyView master_key, const PairingR2Config& r2,
                                     const std::string& vault_path, std::int64_t now_unix_seconds) {
  PairingPayload payload;
  count_notes(vault_path, payload.noteCount);
  payload.vaultName = pairing_vault_name(vault_path);
  payload.masterKey = hex_encode(master_key);
  payload.r2 = r2;
  payload.expiresAt = now_unix_seconds + kPairingOfferLifetimeSeconds;
  payload.v = 1;
  return payload;
}

std::string encode_pairing_payload(const PairingPayload& payload) {
  std::string text = serialize_pairing_payload(payload);
  std::string qr_data =
      base64url_encode_unpadded(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  secure_zero(text);
  return qr_data;
}

void wipe_pairing_payload(PairingPayload& payload) {
  // The version, note count and expiry are left as they are.
  secure_zero(payload.masterKey);
  wipe_pairing_r2_config(payload.r2);
  secure_zero(payload.vaultName);
}

void wipe_pairing_r2_config(PairingR2Config& r2) {
  secure_zero(r2.bucket);
  secure_zero(r2.accountId);
  secure_zero(r2.accessKeyId);
  secure_zero(r2.secretKey);
}

}  // namespace vault_sync
