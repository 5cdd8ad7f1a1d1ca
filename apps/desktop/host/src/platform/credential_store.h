#pragma once
// The operating system's credential store, reduced to what remembering a sync key needs: one text secret per
// entry, an entry named by a service and an account. An implementation tells an absent entry apart from a store
// that failed, and never blocks for long: a locked or broken store makes a call fail with the store's own text
// after a time limit instead of hanging. Implementations are thread-safe.

#include <optional>
#include <string>
#include <string_view>

#include "records/result.h"

namespace velmora::platform {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The secret of the entry (service, account), or nothing when the store holds no such entry. Failure: the
  // store's own text. The caller owns the returned secret and overwrites it with zeros after use.
  virtual vault_sync::Result<std::optional<std::string>, std::string> load(std::string_view service,
                                                                           std::string_view account) = 0;

  // Creates the entry or replaces its secret. Failure: the store's own text; the entry is then as it was.
  virtual vault_sync::Result<void, std::string> store(std::string_view service, std::string_view account,
                                                      std::string_view secret) = 0;

  // Deletes the entry. An entry that does not exist counts as deleted. Failure: the store's own text.
  virtual vault_sync::Result<void, std::string> remove(std::string_view service, std::string_view account) = 0;
};

}  // namespace velmora::platform
