/*
 * Stores, finds and deletes secrets through libsecret's blocking calls, each held to a time limit.
 * The three operations follow one path: copy the views into null-terminated strings, start a
 * Deadline, hand its cancellable to the library and turn an error into text. Each call has a
 * Deadline of its own, so calls share only the constant schema and the limit. A missing entry is
 * no error: load answers with an empty optional and remove succeeds.
 */
#include "platform/linux/libsecret_credential_store.h"

#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "crypto/secret_bytes.h"

namespace velmora::platform {
namespace {

const SecretSchema* credential_schema() {
  // Static, so the pointer handed out stays valid for the whole run. The entry with the null name
  // ends the attribute list.
  static const SecretSchema schema = {
      "com.orvane.velmora-app.Credential",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// A GCancellable that a watchdog thread cancels once the time limit has passed, unless the call ended first.
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds limit) : cancellable_(g_cancellable_new()) {
    // Started in the constructor's body, when the mutex, the condition variable and the flags it
    // uses already exist.
    watchdog_ = std::thread([this, limit] {
      std::unique_lock lock(mutex_);
      // The predicate covers spurious wake-ups and a call that finished before the wait began. A
      // false result means the limit passed with the call still running.
      if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
        // Set before the cancel, so a call that returns because of it already finds expired()
        // true.
        expired_ = true;
        g_cancellable_cancel(cancellable_);
      }
    });
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  // Setting the flag and notifying wakes the watchdog at once, so a quick call does not wait out
  // the limit. The join comes before the unref, because the thread may still be using the
  // cancellable.
  ~Deadline() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    watchdog_.join();
    g_object_unref(cancellable_);
  }

  GCancellable* cancellable() const { return cancellable_; }
  bool expired() {
    std::lock_guard lock(mutex_);
    return expired_;
  }

 private:
  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  bool expired_ = false;
  std::thread watchdog_;
};

// Tells a service that cannot be reached or started from one that answered with a refusal. Other
// D-Bus errors, such as access denied, and errors from libsecret's own domain count as refusals.
bool service_unreachable(const GError* error) {
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        return true;
      default:
        return false;
    }
  }
  // No session bus at all ("Cannot autolaunch D-Bus without X11 $DISPLAY", a bus address that does not answer).
  return error->domain == G_IO_ERROR;
}

// Turns a failed call's error into the store's text, and frees it.
std::string failure_text(GError* error, Deadline& deadline, std::chrono::milliseconds limit) {
  std::string text;
  // Asked first, because a cancelled call reports a G_IO_ERROR, which service_unreachable would
  // take for a missing bus.
  if (deadline.expired()) {
    text = "Couldn't access platform secure storage: no answer from the Secret Service within " +
           std::to_string(limit.count()) + " ms (" + (error != nullptr ? error->message : "cancelled") + ")";
  } else if (error == nullptr) {
    text = "Platform secure storage failure: unknown error";
  } else if (service_unreachable(error)) {
    text = std::string("Couldn't access platform secure storage: ") + error->message;
  } else {
    text = std::string("Platform secure storage failure: ") + error->message;
  }
  // Freed only now, since the texts above copy its message. The caller must not use the error
  // afterwards.
  if (error != nullptr) g_error_free(error);
  return text;
}

}  // namespace

vault_sync::Result<std::optional<std::string>, std::string> LibsecretCredentialStore::load(std::string_view service,
                                                                                           std::string_view account) {
  const std::string service_text(service), account_text(account);
  Deadline deadline(time_limit_);
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_nonpageable_sync(credential_schema(), deadline.cancellable(), &error,
                                                          "service", service_text.c_str(), "account",
                                                          account_text.c_str(), nullptr);
  if (error != nullptr) {
    if (secret != nullptr) secret_password_free(secret);
    return failure_text(error, deadline, time_limit_);
  }
  // No secret and no error means that no such entry exists, which is a successful, empty answer.
  if (secret == nullptr) return std::optional<std::string>();
  std::optional<std::string> result(secret);
  secret_password_free(secret);  // overwrites the library's copy
  return result;
}

vault_sync::Result<void, std::string> LibsecretCredentialStore::store(std::string_view service,
                                                                      std::string_view account,
                                                                      std::string_view secret) {
  const std::string service_text(service), account_text(account);
  const std::string label = service_text + " for " + account_text;
  // A copy of its own gives the library a null-terminated string and can be overwritten after the
  // call.
  std::string secret_text(secret);
  Deadline deadline(time_limit_);
  GError* error = nullptr;
  // Service and account identify the item, so storing the same pair again updates it in place of
  // adding a second. The label is only for display.
  const gboolean stored = secret_password_store_sync(
      credential_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret_text.c_str(), deadline.cancellable(),
      &error, "service", service_text.c_str(), "account", account_text.c_str(), nullptr);
  // Stands before the error check, so the copy is wiped on failure too.
  vault_sync::secure_zero(secret_text);
  if (!stored || error != nullptr) return failure_text(error, deadline, time_limit_);
  return {};
}

vault_sync::Result<void, std::string> LibsecretCredentialStore::remove(std::string_view service,
                                                                       std::string_view account) {
  const std::string service_text(service), account_text(account);
  Deadline deadline(time_limit_);
  GError* error = nullptr;
  // FALSE without an error means there was no such item, which counts as deleted.
  secret_password_clear_sync(credential_schema(), deadline.cancellable(), &error, "service", service_text.c_str(),
                             "account", account_text.c_str(), nullptr);
  if (error != nullptr) return failure_text(error, deadline, time_limit_);
  return {};
}

}  // namespace velmora::platform
