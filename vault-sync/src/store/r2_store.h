#pragma once
// The handle of one bucket of the object store: its settings, the endpoint its requests go to, one HTTP client
// shared by all of them, and the slots of its content transfers. Requests (object_requests.h, listing.h) borrow it
// read-only; any number may run at once. Its settings never change after construction and it caches nothing between
// requests; only the number of content transfers in flight moves, with the answers (thread-safe).
//
// Endpoint: the provider's per-account host "<account_id>.r2.cloudflarestorage.com" over HTTPS, with path-style URLs
// ("/<bucket>/<key>"). Tests, and only tests, redirect a store to a loopback server with the environment variable
// VELMORA_TEST_S3_ENDPOINT ("http://127.0.0.1:PORT", "https://localhost:PORT" or "http://[::1]:PORT"); the signed
// host is then the host and port as sent. For an HTTPS test server, VELMORA_TEST_S3_CA_FILE names a CA file to trust
// besides the system's; certificate and host verification stay on either way.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "records/sync_error.h"
#include "store/cancel_signal.h"
#include "store/http_client.h"
#include "store/request_slots.h"

namespace vault_sync {

// The provider's endpoint suffix; the account id is the host's first label.
inline constexpr std::string_view kEndpointSuffix = ".r2.cloudflarestorage.com";
inline constexpr const char* kTestEndpointVariable = "VELMORA_TEST_S3_ENDPOINT";
inline constexpr const char* kTestCaFileVariable = "VELMORA_TEST_S3_CA_FILE";

// How a store's requests may be stopped and how long they may stall.
struct StoreOptions {
  // Cancelling it aborts the store's running request and every later one, and ends a retry wait early.
  CancelSignal cancel;
  std::chrono::milliseconds connect_timeout{10'000};
  // A request slower than one byte per second for this long fails with a transport failure.
  std::chrono::seconds stall_timeout{30};
  // Every request has a deadline, however its server paces its bytes: `deadline_floor` from its start, plus a second
  // for every `deadline_bytes_per_second` bytes it has sent or received (so an upload or download of any size that
  // moves at least that fast on average, 32 kbit/s, always meets it). Past it the request fails with SyncError::Store
  // "the request timed out after <n> seconds" (`kDeadlineText`).
  std::chrono::milliseconds deadline_floor{120'000};
  std::uint64_t deadline_bytes_per_second = 4096;
  // How many requests the store's users send at once where the order of the answers does not matter (the reads of
  // the manifest shards, and a pass's content transfers to begin with); 1 sends one request at a time. The content
  // transfers then keep as many in flight as the store's answers reward, from 1 to `most_requests_in_flight`
  // (`request_slots()`).
  std::size_t requests_in_flight = 8;
  std::size_t most_requests_in_flight = 32;
};

class R2Store {
 public:
  // Takes the four settings as they are and never fails. An account id that is not one DNS label or a bucket that
  // is not a valid bucket name makes every request of this store fail with `settings_error()` before anything is
  // sent, so a crafted settings file cannot send signed requests elsewhere.
  R2Store(std::string account_id, std::string bucket, std::string access_key_id, std::string secret_key,
          StoreOptions options = {});
  ~R2Store();
  R2Store(R2Store&&) noexcept;
  R2Store& operator=(R2Store&&) noexcept;

  const std::string& account_id() const { return account_id_; }
  const std::string& bucket() const { return bucket_; }
  const std::string& access_key_id() const { return access_key_id_; }
  const std::string& secret_key() const { return secret_key_; }

  // The host as the URL names it and the signature covers it.
  const std::string& endpoint_host() const { return host_; }
  // "https://" + endpoint_host(), or the test endpoint.
  const std::string& url_base() const { return url_base_; }
  // Whether the requests go to a loopback test endpoint; test-only settings apply to such a store alone.
  bool uses_test_endpoint() const { return uses_test_endpoint_; }
  // SyncError::Store that every request fails with: `invalid account id "…"`, `invalid bucket name "…"` or, for
  // a test endpoint variable that is not a loopback URL, `invalid test endpoint "…"`.
  const std::optional<SyncError>& settings_error() const { return settings_error_; }

  const HttpClient& client() const { return *client_; }
  const CancelSignal& cancel_signal() const { return cancel_; }
  std::size_t requests_in_flight() const { return requests_in_flight_; }
  // The slots that content transfers (content_transfers.h) take, one per request, and the most they may reach.
  RequestSlots& request_slots() const { return *request_slots_; }
  std::size_t most_requests_in_flight() const { return request_slots_->most(); }

 private:
  std::string account_id_;
  std::string bucket_;
  std::string access_key_id_;
  std::string secret_key_;
  std::unique_ptr<HttpClient> client_;
  CancelSignal cancel_;
  std::size_t requests_in_flight_ = 1;
  std::unique_ptr<RequestSlots> request_slots_;
  std::string host_;
  std::string url_base_;
  bool uses_test_endpoint_ = false;
  std::optional<SyncError> settings_error_;
};

}  // namespace vault_sync
