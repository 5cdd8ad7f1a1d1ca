#pragma once
// Content objects and the only transfers that are retried: reads and writes of content objects. Every other
// request (manifest shards, HEAD, DELETE, compare-and-swap, LIST) is made once by its caller.
//
// A transfer makes at most 3 attempts; after failed attempt n (0, 1, 2) it waits 50 << n ms (50, 100, 200), the
// last failure included, so a transfer that fails for good reports after 350 ms of waiting. Only the last error is
// reported. A wait ends early when the store's cancel signal fires, and the last error is returned then. The waits
// block the calling thread; run transfers on a worker, never on a UI or event-loop thread. Thread-safe: no state is
// kept between calls.
//
// Every request of these (each attempt) goes out in one of the store's content request slots (`request_slots()`),
// waiting for one when as many are out as the store's present number allows, and its time and outcome move that
// number (`ConcurrencyControl`): callers may run as many transfers side by side as the store's most, and as many
// requests go out at once as the store's answers reward. A 429 or 503 lowers it at once, besides the usual wait.

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "records/byte_sink.h"
#include "records/result.h"
#include "store/object_requests.h"
#include "store/r2_store.h"
#include "store/transfer_budget.h"

namespace vault_sync {

inline constexpr int kTransferAttempts = 3;
// The wait after failed attempt `attempt` (counted from 0).
constexpr std::chrono::milliseconds transfer_retry_pause(int attempt) { return std::chrono::milliseconds(50 << attempt); }

// "content/" followed by the content hash as given ("sha256:" and 64 hex digits): no check, no case change.
std::string content_object_key(std::string_view content_hash);

// The object's bytes, however large (a content object is as large as its file). A 404 is final at once:
// SyncError::NotFound carrying `key`, after one request and no wait. Every other error is retried; after the third
// failure that error is returned. With `within`, the body is held within that budget (`get_object_within`). A body
// longer than `max_bytes` is SyncError::Store "response body over <N> MiB: GET /<key>" (kept to that length).
Result<ObjectBytes> get_with_retry(const R2Store& store, std::string_view key, const BodyBudget* within = nullptr,
                                   std::size_t max_bytes = kNoBodyLimit);

// Where a streamed read puts an object's body (a file, say), so that it is never held in memory: `sink` takes it
// piece by piece, and `restart` is called before every attempt, so that what a failed attempt delivered is
// forgotten. `admit`, when given, is asked before each answer's first piece with the length it announces
// (get_object_into). An error of any of the three ends the read at once, unchanged and without another attempt:
// a destination that cannot take the body (a disk nearly full, an answer longer than it can hold) would only be
// filled again.
struct BodyDestination {
  std::function<Result<void>()> restart;
  ByteSink sink;
  BodyAdmission admit{};
};

// `get_with_retry` whose body goes to `to` instead of memory (`get_object_into`): the same attempts, waits and
// NotFound, and no body limit.
Result<void> get_into_with_retry(const R2Store& store, std::string_view key, const BodyDestination& to);

// `head_object_with_age` of a content object (one request, no retry), in one of the store's content request slots.
Result<std::optional<ObjectHead>> head_content_object(const R2Store& store, std::string_view key);

// Writes `bytes` under `key` (Content-Type "application/octet-stream"); every attempt is a freshly signed PUT with
// its own copy of the body. Every failure is retried, a 404 included; after the third the last error is returned
// ("HTTP <status>: PUT /<key>" or the client's text).
Result<void> put_blob_with_retry(const R2Store& store, std::string_view key, std::span<const std::uint8_t> bytes);

// The stored (still encrypted) bytes of the content with `content_hash`: the content object if it exists, else the
// older per-entry object under `legacy_key`. Any error of the content read other than NotFound is returned as it is
// and the legacy key is not tried; when both are missing the result is SyncError::NotFound carrying `legacy_key`.
// The caller decrypts. With `within`, each body is held within that budget; each is at most `max_bytes` long.
Result<ObjectBytes> fetch_blob(const R2Store& store, std::string_view content_hash, std::string_view legacy_key,
                               const BodyBudget* within = nullptr, std::size_t max_bytes = kNoBodyLimit);
// `fetch_blob` whose bytes go to `to` (`get_into_with_retry`).
Result<void> fetch_blob_into(const R2Store& store, std::string_view content_hash, std::string_view legacy_key,
                             const BodyDestination& to);

}  // namespace vault_sync
