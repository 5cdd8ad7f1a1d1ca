#pragma once
// The credential store on the freedesktop Secret Service (gnome-keyring, KWallet) through libsecret: one item
// per entry in the default collection, found by its "service" and "account" attributes under the schema
// "com.orvane.velmora-app.Credential". Each call runs with a GCancellable that a watchdog cancels after the time
// limit, because a locked keyring waiting for a prompt, or a daemon that cannot answer, would otherwise hold the
// calling thread (often the GTK main thread) indefinitely. Thread-safe.
//
// Failure texts: "Couldn't access platform secure storage: <detail>" when no Secret Service can be reached on the
// session bus or it does not answer within the limit; "Platform secure storage failure: <detail>" for any other
// refusal. <detail> is libsecret's or D-Bus's own message.

#include <chrono>

#include "platform/credential_store.h"

namespace velmora::platform {

class LibsecretCredentialStore : public CredentialStore {
 public:
  explicit LibsecretCredentialStore(std::chrono::milliseconds time_limit = std::chrono::seconds(5))
      : time_limit_(time_limit) {}

  vault_sync::Result<std::optional<std::string>, std::string> load(std::string_view service,
                                                                   std::string_view account) override;
  vault_sync::Result<void, std::string> store(std::string_view service, std::string_view account,
                                              std::string_view secret) override;
  vault_sync::Result<void, std::string> remove(std::string_view service, std::string_view account) override;

 private:
  std::chrono::milliseconds time_limit_;
};

}  // namespace velmora::platform
