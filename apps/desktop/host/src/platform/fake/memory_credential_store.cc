/*
 * Holds secrets in a map keyed by the pair of service and account, with one mutex around each
 * operation. The three interface calls first count themselves, then give up with the failure text
 * if one is set, and only then touch the map. The test helpers skip both steps, so they neither
 * change the call count nor fail.
 */
#include "platform/fake/memory_credential_store.h"

#include "crypto/secret_bytes.h"

namespace velmora::fake {

vault_sync::Result<std::optional<std::string>, std::string> MemoryCredentialStore::load(std::string_view service,
                                                                                        std::string_view account) {
  std::lock_guard lock(mutex_);
  ++calls_;
  if (!failure_.empty()) return failure_;
  const auto found = entries_.find(Key(service, account));
  if (found == entries_.end()) return std::optional<std::string>();
  // The explicit optional marks the string as a found secret; a bare string, like failure_ above,
  // is returned as a failure.
  return std::optional<std::string>(found->second);
}

vault_sync::Result<void, std::string> MemoryCredentialStore::store(std::string_view service, std::string_view account,
                                                                   std::string_view secret) {
  std::lock_guard lock(mutex_);
  ++calls_;
  if (!failure_.empty()) return failure_;
  auto& entry = entries_[Key(service, account)];
  // The old secret is wiped before assign(), which may free the old buffer with its bytes still in
  // it. For a new entry the string is still empty.
  vault_sync::secure_zero(entry);
  entry.assign(secret);
  return {};
}

vault_sync::Result<void, std::string> MemoryCredentialStore::remove(std::string_view service,
                                                                    std::string_view account) {
  std::lock_guard lock(mutex_);
  ++calls_;
  if (!failure_.empty()) return failure_;
  if (auto found = entries_.find(Key(service, account)); found != entries_.end()) {
    // Wiped first, because erase() frees the string without clearing it.
    vault_sync::secure_zero(found->second);
    entries_.erase(found);
  }
  return {};
}

void MemoryCredentialStore::fail_with(std::string text) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(text);
}

std::optional<std::string> MemoryCredentialStore::peek(std::string_view service, std::string_view account) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(Key(service, account));
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

void MemoryCredentialStore::plant(std::string_view service, std::string_view account, std::string secret) {
  std::lock_guard lock(mutex_);
  entries_[Key(service, account)] = std::move(secret);
}

std::size_t MemoryCredentialStore::entry_count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::size_t MemoryCredentialStore::call_count() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace velmora::fake
