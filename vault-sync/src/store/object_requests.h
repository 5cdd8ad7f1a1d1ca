#pragma once
// The five requests on single objects of a store's bucket. Each sends exactly one signed request and never
// retries; callers decide what to repeat. All are safe to call concurrently on one store.
//
// Common failures of every request, before anything is sent: the store's `settings_error()`, and
// SyncError::Store `invalid object key "<key>"` for a key that is empty or has an empty, "." or ".." segment (keys
// can come from remote data and must not reach another path). A transport failure (connection, TLS, time limit,
// cancellation) is SyncError::Store with the HTTP client's own text. Keys appear unencoded in error texts.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/result.h"
#include "store/http_client.h"
#include "store/r2_store.h"
#include "store/transfer_budget.h"

namespace vault_sync {

using ObjectBytes = std::vector<std::uint8_t>;

// The whole object. 404: SyncError::NotFound carrying `key`, unless the answer's S3 error code is "NoSuchBucket"
// (the bucket itself is missing): that 404, like any other non-2xx, is SyncError::Store "HTTP <status>: GET /<key>". A body longer than `max_bytes` is not read on: SyncError::Store
// "response body over 64 MiB: GET /<key>" (the limit in MiB). A body that breaks off: SyncError::Store with the
// client's text. Only content objects, which may be as large as a file, are read with a larger limit.
// `grant_body`, when set, is asked how much of the body may be held (HttpRequest::grant_body); a body it refuses
// ends the request with SyncError::Store "response body not taken: GET /<key>" (its caller knows why and may ask
// again later).
Result<ObjectBytes> get_object(const R2Store& store, std::string_view key,
                               std::size_t max_bytes = kMaxResponseBodyBytes,
                               const std::function<bool(std::size_t)>& grant_body = {});

// `get_object` for a body that is not held, of any length: a 2xx answer's body goes to `sink` piece by piece as it
// arrives. The failures of `get_object` (but no body limit), and the error `sink` returned, unchanged; `sink` may
// have had part of the body when the request fails. `admit`, when given, is asked before the first piece with the
// length the answer announces (HttpRequest::admit_body); its error ends the request, unchanged, with nothing handed
// to `sink`.
using BodyAdmission = std::function<Result<void>(std::optional<std::uint64_t> announced)>;
Result<void> get_object_into(const R2Store& store, std::string_view key, const ByteSink& sink,
                             const BodyAdmission& admit = {});

// `get_object` with the body held within `within`: the share grows as the answer shows the body's size. A body
// that does not fit beside the other shares is dropped unread; the share then waits until it fits (after a second
// such refusal, until no other share holds anything, when nothing can refuse it any more) and the GET is sent
// again. A refusal is not an answer: only the answer to the GET that was taken is returned. The share holds the
// body's bytes on return.
Result<ObjectBytes> get_object_within(const R2Store& store, std::string_view key, std::size_t max_bytes,
                                      const BodyBudget& within);

// Writes `bytes` under `key`. Any non-2xx, 404 included: SyncError::Store "HTTP <status>: PUT /<key>".
Result<void> put_object(const R2Store& store, std::string_view key, std::span<const std::uint8_t> bytes);

// Writes `bytes` under `key` only while the object is still at `expected_etag` (sent as If-Match, without quotes);
// an empty `expected_etag` writes only while no object exists (If-None-Match: *). When written: the etag the answer
// gave the new object, as `head_object` reads it (quotes removed; empty when the answer carried none). Nothing when
// the store answers 409 or 412 (another writer won). Any other non-2xx: SyncError::Store
// "HTTP <status>: PUT-CAS /<key>". An `expected_etag` with a byte other than tab and 0x20-0x7E is refused unsent
// with SyncError::Store `invalid etag "<etag>"`. Sent once only, never again by the transport: a connection that
// closes before the answer is SyncError::Store kConnectionClosedText.
Result<std::optional<std::string>> put_object_cas(const R2Store& store, std::string_view key,
                                                  std::span<const std::uint8_t> bytes, std::string_view expected_etag);

// The object's etag without surrounding double quotes (empty when the answer had none or it held bytes other than
// tab and visible ASCII); nullopt on 404. Other non-2xx: SyncError::Store "HTTP <status>: HEAD /<key>".
Result<std::optional<std::string>> head_object(const R2Store& store, std::string_view key);

// What a HEAD tells of an object that exists.
struct ObjectHead {
  std::string etag;  // as `head_object` gives it
  // How old the object was when the store answered, by the bucket's clock: the answer's "Date" (`bucket_clock`)
  // less its "Last-Modified". None when "Last-Modified" is missing or unreadable. Negative for a time after the
  // answer's.
  std::optional<std::chrono::seconds> age;
};

// `head_object` with the object's age. The same request, failures and 404 (nullopt).
Result<std::optional<ObjectHead>> head_object_with_age(const R2Store& store, std::string_view key);

// The bucket's clock when it gave `response`, in seconds since 1970: its "Date" header, or this machine's clock when
// the header is missing or unreadable.
std::int64_t bucket_clock(const HttpResponse& response);

// Deletes the object; a 404 counts as deleted, unless its S3 error code is "NoSuchBucket". Other non-2xx (and that
// 404): SyncError::Store "HTTP <status>: DELETE /<key>".
Result<void> delete_object(const R2Store& store, std::string_view key);
// Like `delete_object`, but tells the two successes apart: true when the store removed the object, false when it
// answered 404 (the object was already gone). Safe to call from several threads on one store.
Result<bool> delete_object_if_present(const R2Store& store, std::string_view key);

// SyncError::Store "response body over <limit in MiB> MiB: <request>", <request> being "GET /<key>" or "LIST".
SyncError body_too_large_error(std::size_t limit, std::string_view request);

// `text` with every run of double quotes at its start and at its end removed.
std::string trim_etag_quotes(std::string_view text);

}  // namespace vault_sync
