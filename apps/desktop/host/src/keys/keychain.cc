/*
 * Converts a vault's master key to and from the hexadecimal text held in the credential store.
 * Loading decodes the text and checks its length before making a key; storing encodes first. Both
 * zero their temporary buffers before returning, while store errors pass through unchanged.
 */
#include "keys/keychain.h"

#include <cstdio>

#include "records/byte_codecs.h"

namespace velmora {

using vault_sync::MasterKey;
using vault_sync::secure_zero;

vault_sync::Result<std::optional<MasterKey>, std::string> load_keychain_key(platform::CredentialStore& store,
                                                                           std::string_view vault_path) {
  if (vault_path.empty()) return std::optional<MasterKey>();
  auto secret = store.load(kKeychainService, vault_path);
  if (!secret) return std::move(secret).error();
  if (!secret->has_value()) return std::optional<MasterKey>();

  auto bytes = vault_sync::hex_decode(**secret);
  // Zeroed before the decoding result is checked, so the failure return below leaves no key text
  // in this buffer either.
  secure_zero(**secret);
  if (!bytes) return std::move(bytes).error();
  // Starts as the failure and is replaced only for exactly 32 bytes, so both outcomes pass through
  // the zeroing below. For example, 62 digits decode to 31 bytes and keep this error.
  vault_sync::Result<std::optional<MasterKey>, std::string> result = std::string("keychain: stored key has wrong length");
  if (bytes->size() == MasterKey::size()) {
    result = std::optional<MasterKey>(MasterKey(std::span<const std::uint8_t, 32>(bytes->data(), 32)));
  }
  secure_zero(bytes->data(), bytes->size());
  return result;
}

vault_sync::Result<void, std::string> store_keychain_key(platform::CredentialStore& store, std::string_view vault_path,
                                                         const MasterKey& key) {
  std::string hex = vault_sync::hex_encode(key.span());
  auto stored = store.store(kKeychainService, vault_path, hex);
  secure_zero(hex);
  return stored;
}

vault_sync::Result<void, std::string> delete_keychain_key(platform::CredentialStore& store,
                                                          std::string_view vault_path) {
  return store.remove(kKeychainService, vault_path);
}

void forget_replaced_keychain_key(platform::CredentialStore& store, std::string_view vault_path) {
  if (auto deleted = delete_keychain_key(store, vault_path); !deleted) {
    std::fprintf(stderr, "[keychain] delete failed: %s\n", deleted.error().c_str());
  }
}

}  // namespace velmora
