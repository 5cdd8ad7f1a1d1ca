/*
 * Turns a content hash into an object key and asks the store about it first, so that sealing and
 * uploading happen only when no reusable copy is there.
 */
#include "sync/content_publish.h"

#include "crypto/blob.h"
#include "store/content_transfers.h"
#include "store/object_requests.h"
#include "sync/bucket_cleanup.h"
#include "sync/gc_candidates.h"

namespace vault_sync {

Result<bool> publish_content(const PassState& state, std::string_view bytes, const std::string& hash,
                             bool known_absent) {
  const std::string key = content_object_key(hash);
  if (!known_absent) {
    auto head = head_content_object(state.engine.store, key);
    if (!head) return std::move(head).error();
    // An object that is present but too old falls through to the PUT, exactly like a missing one.
    if (head->has_value() && may_reuse_stored_content((*head)->age, gc_minimum_content_age(state.engine.store)))
      return false;
  }
  auto sealed = encrypt_blob(state.engine.master_key, as_bytes(bytes));
  if (!sealed) return std::move(sealed).error();
  if (auto put = put_blob_with_retry(state.engine.store, key, *sealed); !put) return std::move(put).error();
  return true;
}

}  // namespace vault_sync
