#pragma once
// One signed request to a store's endpoint, shared by the object requests and the listing: fresh timestamps,
// payload hash, Authorization header, then the headers in their fixed order. Sent once, never retried.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "records/result.h"
#include "store/http_client.h"
#include "store/r2_store.h"

namespace vault_sync {

inline constexpr std::string_view kObjectContentType = "application/octet-stream";

struct SignedRequest {
  std::string_view method;
  std::string_view canonical_uri;  // already encoded; the URL's path is exactly this text
  std::string_view query;          // "" or a canonical query, used as signed
  // PUT only: sent with Content-Type "application/octet-stream", which is then signed.
  std::optional<std::span<const std::uint8_t>> body;
  HttpHeaders unsigned_headers;    // appended after the signed ones ("If-Match", "If-None-Match")
  std::size_t max_success_body = kMaxResponseBodyBytes;  // see HttpRequest
  std::function<bool(std::size_t)> grant_body{};          // see HttpRequest
  ByteSink take_body{};                                   // see HttpRequest
  std::function<Result<void>(std::optional<std::uint64_t>)> admit_body{};  // see HttpRequest
  bool send_once = false;                                 // see HttpRequest
};

// The store's settings error if it has one; otherwise the response or the transport's SyncError::Store.
Result<HttpResponse> send_signed(const R2Store& store, const SignedRequest& request);

}  // namespace vault_sync
