#include "store/content_transfers.h"

#include "records/quoted_text.h"

namespace vault_sync {

std::string content_object_key(std::string_view content_hash) { return "content/" + std::string(content_hash); }

Result<ObjectBytes> get_with_retry(const R2Store& store, std::string_view key, const BodyBudget* within) {
  SyncError last_error;
  for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
    auto bytes = within != nullptr ? get_object_within(store, key, kNoBodyLimit, *within)
                                   : get_object(store, key, kNoBodyLimit);
    if (bytes.ok()) return bytes;
    if (bytes.error().kind() == SyncError::NotFound) return SyncError::not_found(quoted_value(key));
    last_error = std::move(bytes).error();
    if (!store.cancel_signal().wait_for(transfer_retry_pause(attempt))) break;
  }
  return last_error;
}

Result<void> get_into_with_retry(const R2Store& store, std::string_view key, const BodyDestination& to) {
  SyncError last_error;
  for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
    if (auto restarted = to.restart(); !restarted) return restarted;
    auto done = get_object_into(store, key, to.sink);
    if (done.ok()) return done;
    if (done.error().kind() == SyncError::NotFound) return SyncError::not_found(quoted_value(key));
    last_error = std::move(done).error();
    if (!store.cancel_signal().wait_for(transfer_retry_pause(attempt))) break;
  }
  return last_error;
}

Result<void> put_blob_with_retry(const R2Store& store, std::string_view key, std::span<const std::uint8_t> bytes) {
  SyncError last_error;
  for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
    auto written = put_object(store, key, bytes);
    if (written.ok()) return written;
    last_error = std::move(written).error();
    if (!store.cancel_signal().wait_for(transfer_retry_pause(attempt))) break;
  }
  return last_error;
}

Result<ObjectBytes> fetch_blob(const R2Store& store, std::string_view content_hash, std::string_view legacy_key,
                               const BodyBudget* within) {
  auto content = get_with_retry(store, content_object_key(content_hash), within);
  if (content.ok() || content.error().kind() != SyncError::NotFound) return content;
  return get_with_retry(store, legacy_key, within);
}

Result<void> fetch_blob_into(const R2Store& store, std::string_view content_hash, std::string_view legacy_key,
                             const BodyDestination& to) {
  auto content = get_into_with_retry(store, content_object_key(content_hash), to);
  if (content.ok() || content.error().kind() != SyncError::NotFound) return content;
  return get_into_with_retry(store, legacy_key, to);
}

}  // namespace vault_sync
