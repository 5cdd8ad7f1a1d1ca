#include "store/content_transfers.h"

#include "records/quoted_text.h"

namespace vault_sync {

std::string content_object_key(std::string_view content_hash) { return "content/" + std::string(content_hash); }

Result<ObjectBytes> get_with_retry(const R2Store& store, std::string_view key, const BodyBudget* within,
                                   std::size_t max_bytes) {
  SyncError last_error;
  for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
    auto bytes = within != nullptr ? get_object_within(store, key, max_bytes, *within)
                                   : get_object(store, key, max_bytes);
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
    auto done = get_object_into(store, key, sink, admit);
    if (done.ok()) return done;
    if (refused) return done;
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
                               const BodyBudget* within, std::size_t max_bytes) {
  auto content = get_with_retry(store, content_object_key(content_hash), within, max_bytes);
  if (content.ok() || content.error().kind() != SyncError::NotFound) return content;
  return get_with_retry(store, legacy_key, within, max_bytes);
}

Result<void> fetch_blob_into(const R2Store& store, std::string_view content_hash, std::string_view legacy_key,
                             const BodyDestination& to) {
  auto content = get_into_with_retry(store, content_object_key(content_hash), to);
  if (content.ok() || content.error().kind() != SyncError::NotFound) return content;
  return get_into_with_retry(store, legacy_key, to);
}

}  // namespace vault_sync
