#pragma once
// The remembered sync key of a vault in the credential store: one entry per vault, service "velmora-sync",
// account the vault path exactly as the interface sent it (no normalisation: the same folder written two ways has
// two entries), secret the 32-byte master key as 64 lower-case hexadecimal digits. Calls block for as long as the
// store takes (bounded by the store's own time limit); they share nothing and may run on any thread.

#include <optional>
#include <string>
#include <string_view>

#include "crypto/secret_bytes.h"
#include "platform/credential_store.h"
#include "records/result.h"

namespace velmora {

inline constexpr std::string_view kKeychainService = "velmora-sync";

// The remembered key of `vault_path`, or nothing when none is remembered. An empty path gives nothing without
// asking the store. Failures: the store's text; the hexadecimal decoder's text for a secret that is not hex
// ("Odd number of digits", "Invalid character 'x' at position n"); "keychain: stored key has wrong length" for
// one that is not 32 bytes.
vault_sync::Result<std::optional<vault_sync::MasterKey>, std::string> load_keychain_key(
    platform::CredentialStore& store, std::string_view vault_path);

// Remembers `key` for `vault_path`, replacing an earlier entry. Failure: the store's text.
vault_sync::Result<void, std::string> store_keychain_key(platform::CredentialStore& store, std::string_view vault_path,
                                                         const vault_sync::MasterKey& key);

// Forgets the key of `vault_path`; nothing remembered counts as success. Failure: the store's text.
vault_sync::Result<void, std::string> delete_keychain_key(platform::CredentialStore& store,
                                                          std::string_view vault_path);

// Forgets the key remembered for `vault_path` because the vault is getting a new master key (new bucket settings,
// a pairing): left behind, it would unlock the vault at the next start with the old key, the first pass would seal
// the new bucket under it, and the right passphrase would then fail as a wrong key. A failure of the store is only
// reported, as the line "[keychain] delete failed: <store's text>" on standard error; the caller goes on.
void forget_replaced_keychain_key(platform::CredentialStore& store, std::string_view vault_path);

}  // namespace velmora
