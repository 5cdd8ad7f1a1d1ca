/*
 * Moves content objects to and from the store, with each request passing through a slot that
 * limits how many are in flight. Failed transfers are repeated up to `kTransferAttempts` times
 * with a pause between them, and a cancel cuts the pause short. Fetches try the key made from the
 * content hash first and then the legacy key.
 */
#include "store/content_transfers.h"

#include "records/quoted_text.h"

namespace vault_sync {

namespace {

// How a request's result tells of the store's pace: an answer (a 404 included) carries its time, a 429 or 503 asks
// for fewer requests, and anything else (no answer, a body not taken) tells nothing.
template <class Value>
RequestOutcome outcome_of(const Result<Value>& result) {
  if (result.ok() || result.error().kind() == SyncError::NotFound) return RequestOutcome::Answered;
  const int status = result.error().http_status();
  if (status == 429 || status == 503) return RequestOutcome::Throttled;
  // A status such as 500 is still an answer whose time counts; a status of 0 means that no HTTP
  // answer came.
  return status != 0 ? RequestOutcome::Answered : RequestOutcome::Failed;
}

// Sends one request in a slot of the store's content requests (waiting for one), and tells the slots how it ended.
// A store cancelled meanwhile gets the request anyway, which it refuses at once.
template <class Send>
auto in_slot(const R2Store& store, const Send& send) -> decltype(send()) {
  auto slot = store.request_slots().enter(store.cancel_signal());
  auto result = send();
  // The slot is given back after a single attempt, so a transfer pausing before its retry does not
  // hold one. `slot` is empty when the wait for it ended without one.
  if (slot) slot->leave(outcome_of(result));
  return result;
}

}  // namespace

std::string content_object_key(std::string_view content_hash) { return "content/" + std::string(content_hash); }

Result<ObjectBytes> get_with_retry(const R2Store& store, std::string_view key, const BodyBudget* within,
                                   std::size_t max_bytes) {
  SyncError last_error;
  for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
    auto bytes = in_slot(store, [&] {
      return within != nullptr ? get_object_within(store, key, max_bytes, *within) : get_object(store, key, max_bytes);
    });
    if (bytes.ok()) return bytes;
    // A missing object is final and is not retried; the error is rebuilt to name the key.
    if (bytes.error().kind() == SyncError::NotFound) return SyncError::not_found(quoted_value(key));
    last_error = std::move(bytes).error();
    // False means the store was cancelled during the pause, and the last failure is then returned.
    if (!store.cancel_signal().wait_for(transfer_retry_pause(attempt))) break;
  }
  return last_error;
}

Result<void> get_into_with_retry(const R2Store& store, std::string_view key, const BodyDestination& to) {
  SyncError last_error;
  for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
    // A failed attempt may already have delivered part of the body, so the destination starts over
    // before each one.
    if (auto restarted = to.restart(); !restarted) return restarted;
    // Tells a refusal by the destination apart from a failed transfer, since both come back as a
    // failed `done`.
    bool refused = false;
    const ByteSink sink = [&](std::span<const std::uint8_t> bytes) {
      auto taken = to.sink(bytes);
      refused = !taken;
      return taken;
    };
    const BodyAdmission admit = [&](std::optional<std::uint64_t> announced) -> Result<void> {
      if (!to.admit) return {};
      auto admitted = to.admit(announced);
      refused = !admitted;
      return admitted;
    };
    auto done = in_slot(store, [&] { return get_object_into(store, key, sink, admit); });
    if (done.ok()) return done;
    // A refusal by the destination is returned unchanged and without a retry. This check comes
    // before the NotFound one, so a refusal of that kind is not reworded as a missing object.
    if (refused) return done;
    if (done.error().kind() == SyncError::NotFound) return SyncError::not_found(quoted_value(key));
    last_error = std::move(done).error();
    if (!store.cancel_signal().wait_for(transfer_retry_pause(attempt))) break;
  }
  return last_error;
}

Result<std::optional<ObjectHead>> head_content_object(const R2Store& store, std::string_view key) {
  // A single attempt: a failure goes straight to the caller, unlike in the transfers around it.
  return in_slot(store, [&] { return head_object_with_age(store, key); });
}

Result<void> put_blob_with_retry(const R2Store& store, std::string_view key, std::span<const std::uint8_t> bytes) {
  SyncError last_error;
  for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
    auto written = in_slot(store, [&] { return put_object(store, key, bytes); });
    if (written.ok()) return written;
    // Every kind of failure is retried here, NotFound included.
    last_error = std::move(written).error();
    if (!store.cancel_signal().wait_for(transfer_retry_pause(attempt))) break;
  }
  return last_error;
}

Result<ObjectBytes> fetch_blob(const R2Store& store, std::string_view content_hash, std::string_view legacy_key,
                               const BodyBudget* within, std::size_t max_bytes) {
  auto content = get_with_retry(store, content_object_key(content_hash), within, max_bytes);
  // Only NotFound leads to the legacy key. Any other failure does not show that the object is
  // absent, so it is returned as it stands.
  if (content.ok() || content.error().kind() != SyncError::NotFound) return content;
  return get_with_retry(store, legacy_key, within, max_bytes);
}

Result<void> fetch_blob_into(const R2Store& store, std::string_view content_hash, std::string_view legacy_key,
                             const BodyDestination& to) {
  auto content = get_into_with_retry(store, content_object_key(content_hash), to);
  if (content.ok() || content.error().kind() != SyncError::NotFound) return content;
  // The second fetch calls `restart` again, so the destination begins afresh for the legacy
  // object.
  return get_into_with_retry(store, legacy_key, to);
}

}  // namespace vault_sync
