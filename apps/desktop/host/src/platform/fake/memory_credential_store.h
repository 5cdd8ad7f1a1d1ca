#pragma once
// A credential store in memory for host tests: entries live as long as the object. A failure text set with
// fail_with() makes every call fail with it (a store that cannot be reached) until cleared. Thread-safe.

#include <map>
#include <mutex>
#include <utility>

#include "platform/credential_store.h"

namespace velmora::fake {

class MemoryCredentialStore : public platform::CredentialStore {
 public:
  vault_sync::Result<std::optional<std::string>, std::string> load(std::string_view service,
                                                                   std::string_view account) override;
  vault_sync::Result<void, std::string> store(std::string_view service, std::string_view account,
                                              std::string_view secret) override;
  vault_sync::Result<void, std::string> remove(std::string_view service, std::string_view account) override;

  // Every later call fails with `text`; the empty text makes calls work again.
  void fail_with(std::string text);
  // The entry as stored, bypassing fail_with (for tests that look or plant).
  std::optional<std::string> peek(std::string_view service, std::string_view account) const;
  void plant(std::string_view service, std::string_view account, std::string secret);
  std::size_t entry_count() const;
  // How many load, store and remove calls reached the store (failed ones included).
  std::size_t call_count() const;

 private:
  using Key = std::pair<std::string, std::string>;
  mutable std::mutex mutex_;
  std::map<Key, std::string> entries_;
  std::string failure_;
  std::size_t calls_ = 0;
};

}  // namespace velmora::fake
