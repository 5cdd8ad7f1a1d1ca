/*
 * Builds the handle that requests to one bucket borrow: the host and URL base they go to, the
 * limits of their HTTP client, and whether the settings may be used at all. The constructor starts
 * from the account's provider host, lets the test variable replace it if parse_loopback_endpoint
 * accepts the URL, then checks the account id and the bucket. A bad value does not throw but is
 * kept in settings_error_. The client is created last, from options those steps may have changed.
 */
#include "store/r2_store.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "store/store_names.h"

namespace vault_sync {
namespace {

struct LoopbackEndpoint {
  std::string url_base;
  std::string host;
  bool https = false;
};

bool is_port(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  // Five digits reach at most 99999, so the value cannot overflow; 0 and 65536 fail the range
  // check at the end.
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

// Only a loopback host with an explicit port and nothing after it.
std::optional<LoopbackEndpoint> parse_loopback_endpoint(std::string_view url) {
  LoopbackEndpoint endpoint;
  if (url.starts_with("http://")) {
    url.remove_prefix(7);
  } else if (url.starts_with("https://")) {
    url.remove_prefix(8);
    endpoint.https = true;
  } else {
    return std::nullopt;
  }
  // The last colon is the split, since an IPv6 host has colons of its own: "[::1]:8080" gives
  // "[::1]" and "8080". A path would land in the port text, which is_port rejects.
  const std::size_t colon = url.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = url.substr(0, colon);
  if (host != "127.0.0.1" && host != "localhost" && host != "[::1]") return std::nullopt;
  if (!is_port(url.substr(colon + 1))) return std::nullopt;
  endpoint.host = std::string(url);
  endpoint.url_base = (endpoint.https ? "https://" : "http://") + endpoint.host;
  return endpoint;
}

}  // namespace

// request_slots_ is built from requests_in_flight_, which must stay declared before it. A
// requested 0 is raised to 1, and the maximum is never below the starting number.
R2Store::R2Store(std::string account_id, std::string bucket, std::string access_key_id, std::string secret_key,
                 StoreOptions options)
    : account_id_(std::move(account_id)),
      bucket_(std::move(bucket)),
      access_key_id_(std::move(access_key_id)),
      secret_key_(std::move(secret_key)),
      cancel_(std::move(options.cancel)),
      requests_in_flight_(std::max<std::size_t>(options.requests_in_flight, 1)),
      request_slots_(std::make_unique<RequestSlots>(
          requests_in_flight_, std::max(requests_in_flight_, options.most_requests_in_flight))) {
  HttpClientOptions http{.connect_timeout = options.connect_timeout,
                         .low_speed_bytes = 1,
                         .low_speed_time = options.stall_timeout,
                         .allow_plain_http = false,
                         .ca_file = {},
                         .no_proxy = false,
                         .total_timeout = std::chrono::milliseconds(0),
                         .deadline_floor = options.deadline_floor,
                         .deadline_bytes_per_second = options.deadline_bytes_per_second,
                         .kept_connections = std::max(kKeptConnections, request_slots_->most())};
  host_ = account_id_ + std::string(kEndpointSuffix);
  url_base_ = "https://" + host_;
  if (const char* test_endpoint = std::getenv(kTestEndpointVariable); test_endpoint != nullptr) {
    if (auto loopback = parse_loopback_endpoint(test_endpoint)) {
      host_ = loopback->host;
      url_base_ = loopback->url_base;
      uses_test_endpoint_ = true;
      http.allow_plain_http = !loopback->https;
      http.no_proxy = true;
      if (const char* ca_file = std::getenv(kTestCaFileVariable); ca_file != nullptr) http.ca_file = ca_file;
    } else {
      settings_error_ = SyncError::store("invalid test endpoint \"" + std::string(test_endpoint) + "\"");
    }
  }
  // The account id becomes part of the host: "evil.example.com/x?" before the suffix would make
  // evil.example.com the host of the URL. These checks also run for a test endpoint, and their
  // error replaces an endpoint error.
  if (!is_dns_label(account_id_)) {
    settings_error_ = SyncError::store("invalid account id \"" + account_id_ + "\"");
  } else if (!is_valid_bucket_name(bucket_)) {
    settings_error_ = SyncError::store("invalid bucket name \"" + bucket_ + "\"");
  }
  client_ = std::make_unique<HttpClient>(std::move(http));
}

R2Store::~R2Store() {
  if (!secret_key_.empty()) sodium_memzero(secret_key_.data(), secret_key_.size());
}

// A moved-from store has null client_ and request_slots_, so it may only be destroyed or assigned
// to.
R2Store::R2Store(R2Store&&) noexcept = default;
R2Store& R2Store::operator=(R2Store&&) noexcept = default;

}  // namespace vault_sync
