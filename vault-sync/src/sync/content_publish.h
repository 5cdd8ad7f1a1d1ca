#pragma once
// Content objects as the pass writes them: one object per distinct content, under "content/" and the content
// hash, sealed under the master key. Used by the uploads and by the conflict phase.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "records/result.h"
#include "scan/content_hash.h"
#include "sync/pass_state.h"

namespace vault_sync {

// The bytes of `bytes` as text, without copying.
inline std::string_view as_chars(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Makes sure the content object of `hash` exists, young enough that no garbage collection (on any device) can take
// it before this pass has written the shards that name it: a HEAD, and when the object is missing, or older than
// `may_reuse_stored_content` allows (an object nothing named for a while, which a collection may be about to
// delete), the sealed `bytes` are PUT (with the transfer retries), which makes it new. A young object is not
// rewritten. With `known_absent` (a listing of the bucket did not show the object) there is no HEAD and the object
// is written at once; should it exist after all, it is replaced by the same content. True when this call stored
// the object, false when it was there already. Failure: the HEAD's, the sealing's or the PUT's error.
// Precondition: `hash` is the content hash of `bytes`.
Result<bool> publish_content(const PassState& state, std::string_view bytes, const std::string& hash,
                             bool known_absent = false);

}  // namespace vault_sync
