#include "store/object_requests.h"

#include <curl/curl.h>

#include <algorithm>

#include "records/quoted_text.h"
#include "records/utc_time.h"
#include "store/listing.h"
#include "store/signed_request.h"
#include "store/sigv4.h"
#include "store/store_names.h"

namespace vault_sync {
namespace {

bool is_success(long status) { return status >= 200 && status <= 299; }

SyncError status_error(long status, std::string_view verb, std::string_view key) {
  return SyncError::store_answer(static_cast<int>(status),
                                 "HTTP " + std::to_string(status) + ": " + std::string(verb) + " /" + quoted_value(key));
}

// The object's URL path "/<bucket>/<key>", or the refusal of an unsafe key.
Result<std::string> object_uri(const R2Store& store, std::string_view key) {
  if (!is_safe_object_key(key)) return SyncError::store("invalid object key \"" + quoted_value(key) + "\"");
  return canonical_uri("/" + store.bucket() + "/" + std::string(key));
}

// Whether a 404 answer says that the bucket itself does not exist (S3 error code "NoSuchBucket") rather than the
// object: a request of a bucket that is gone must not pass for an object that is absent (a manifest that is not
// there, an object already deleted). A HEAD answer has no body, so it cannot tell the two apart.
bool names_missing_bucket(const HttpResponse& response) {
  const std::string_view body(reinterpret_cast<const char*>(response.body.data()), response.body.size());
  return xml_tag_value(body, "Code") == "NoSuchBucket";
}

// Every byte a tab or between 0x20 and 0x7E: what may stand in a header value.
bool is_header_text(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b != '\t' && (b < 0x20 || b > 0x7E)) return false;
  }
  return true;
}

// An etag header value counts only when it is header text.
std::string etag_of(const HttpResponse& response) {
  const auto value = response.header("etag");
  if (!value || !is_header_text(*value)) return {};
  return trim_etag_quotes(*value);
}

}  // namespace

SyncError body_too_large_error(std::size_t limit, std::string_view request) {
  return SyncError::store("response body over " + std::to_string(limit >> 20) + " MiB: " + std::string(request));
}

std::string trim_etag_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

Result<ObjectBytes> get_object(const R2Store& store, std::string_view key, std::size_t max_bytes,
                               const std::function<bool(std::size_t)>& grant_body) {
  auto uri = object_uri(store, key);
  if (!uri) return std::move(uri).error();
  auto response = send_signed(store, {.method = "GET",
                                      .canonical_uri = *uri,
                                      .query = "",
                                      .body = {},
                                      .unsigned_headers = {},
                                      .max_success_body = max_bytes,
                                      .grant_body = grant_body});
  if (!response) return std::move(response).error();
  if (response->status == 404 && !names_missing_bucket(*response)) return SyncError::not_found(quoted_value(key));
  if (!is_success(response->status)) return status_error(response->status, "GET", key);
  if (response->body_refused) return SyncError::store("response body not taken: GET /" + quoted_value(key));
  if (response->body_too_large) return body_too_large_error(max_bytes, "GET /" + quoted_value(key));
  if (response->transfer_error) return SyncError::store(*response->transfer_error);
  return std::move(response->body);
}

Result<void> get_object_into(const R2Store& store, std::string_view key, const ByteSink& sink,
                             const BodyAdmission& admit) {
  auto uri = object_uri(store, key);
  if (!uri) return std::move(uri).error();
  auto response = send_signed(store, {.method = "GET",
                                      .canonical_uri = *uri,
                                      .query = "",
                                      .body = {},
                                      .unsigned_headers = {},
                                      .max_success_body = kNoBodyLimit,
                                      .take_body = sink,
                                      .admit_body = admit});
  if (!response) return std::move(response).error();
  if (response->status == 404 && !names_missing_bucket(*response)) return SyncError::not_found(quoted_value(key));
  if (!is_success(response->status)) return status_error(response->status, "GET", key);
  if (response->body_sink_error) return std::move(*response->body_sink_error);
  if (response->transfer_error) return SyncError::store(*response->transfer_error);
  return {};
}

Result<ObjectBytes> get_object_within(const R2Store& store, std::string_view key, std::size_t max_bytes,
                                      const BodyBudget& within) {
  // Every refusal needs another share holding bytes; after the second this share waits until it is alone, and a
  // share alone is never refused.
  constexpr int kMaxRefusals = 3;
  for (int refusals = 0;; ++refusals) {
    std::size_t wanted = 0;
    const auto grant = [&](std::size_t body) {
      wanted = body * within.bytes_per_body_byte;
      return within.budget.try_grow(within.share, wanted);
    };
    auto bytes = get_object(store, key, max_bytes, grant);
    if (bytes.ok() || wanted <= within.share.bytes() || refusals == kMaxRefusals) return bytes;
    // Hold nothing while waiting, so that waiters never stand in each other's way. A cancel fails the next GET.
    within.share.release();
    within.budget.acquire(within.share, refusals == 0 ? wanted : std::max(wanted, within.budget.capacity() + 1),
                          store.cancel_signal());
  }
}

Result<void> put_object(const R2Store& store, std::string_view key, std::span<const std::uint8_t> bytes) {
  auto uri = object_uri(store, key);
  if (!uri) return std::move(uri).error();
  auto response = send_signed(store, {.method = "PUT", .canonical_uri = *uri, .query = "", .body = bytes, .unsigned_headers = {}});
  if (!response) return std::move(response).error();
  if (!is_success(response->status)) return status_error(response->status, "PUT", key);
  return {};
}

Result<std::optional<std::string>> put_object_cas(const R2Store& store, std::string_view key,
                                                  std::span<const std::uint8_t> bytes, std::string_view expected_etag) {
  auto uri = object_uri(store, key);
  if (!uri) return std::move(uri).error();
  // The etag comes from saved state; a line break in it would add headers of its own to the request.
  if (!is_header_text(expected_etag))
    return SyncError::store("invalid etag \"" + std::string(expected_etag) + "\"");
  HttpHeaders condition;
  if (expected_etag.empty()) {
    condition.emplace_back("If-None-Match", "*");
  } else {
    condition.emplace_back("If-Match", std::string(expected_etag));
  }
  // A copy sent again could be answered as a lost race although the first one was written: the pass's own rules
  // decide what is sent again.
  auto response = send_signed(store, {.method = "PUT",
                                      .canonical_uri = *uri,
                                      .query = "",
                                      .body = bytes,
                                      .unsigned_headers = condition,
                                      .send_once = true});
  if (!response) return std::move(response).error();
  if (is_success(response->status)) return std::optional<std::string>(etag_of(*response));
  if (response->status == 409 || response->status == 412) return std::optional<std::string>();
  return status_error(response->status, "PUT-CAS", key);
}

Result<std::optional<std::string>> head_object(const R2Store& store, std::string_view key) {
  auto head = head_object_with_age(store, key);
  if (!head) return std::move(head).error();
  if (!head->has_value()) return std::optional<std::string>();
  return std::optional<std::string>(std::move((*head)->etag));
}

Result<std::optional<ObjectHead>> head_object_with_age(const R2Store& store, std::string_view key) {
  auto uri = object_uri(store, key);
  if (!uri) return std::move(uri).error();
  auto response = send_signed(store, {.method = "HEAD", .canonical_uri = *uri, .query = "", .body = {}, .unsigned_headers = {}});
  if (!response) return std::move(response).error();
  if (response->status == 404) return std::optional<ObjectHead>();
  if (!is_success(response->status)) return status_error(response->status, "HEAD", key);
  ObjectHead head{etag_of(*response), std::nullopt};
  if (const auto modified = response->header("Last-Modified")) {
    const time_t at = curl_getdate(std::string(*modified).c_str(), nullptr);
    if (at != -1) head.age = std::chrono::seconds(bucket_clock(*response) - at);
  }
  return std::optional<ObjectHead>(std::move(head));
}

std::int64_t bucket_clock(const HttpResponse& response) {
  if (const auto date = response.header("Date")) {
    const time_t parsed = curl_getdate(std::string(*date).c_str(), nullptr);
    if (parsed != -1) return parsed;
  }
  return UtcTime::now().seconds;
}

Result<void> delete_object(const R2Store& store, std::string_view key) {
  auto removed = delete_object_if_present(store, key);
  if (!removed) return std::move(removed).error();
  return {};
}

Result<bool> delete_object_if_present(const R2Store& store, std::string_view key) {
  auto uri = object_uri(store, key);
  if (!uri) return std::move(uri).error();
  auto response = send_signed(store, {.method = "DELETE", .canonical_uri = *uri, .query = "", .body = {}, .unsigned_headers = {}});
  if (!response) return std::move(response).error();
  if (response->status == 404 && !names_missing_bucket(*response)) return false;
  if (is_success(response->status)) return true;
  return status_error(response->status, "DELETE", key);
}

}  // namespace vault_sync
