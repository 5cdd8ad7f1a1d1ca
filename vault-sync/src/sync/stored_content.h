#pragma once
// What a pass knows, before its uploads, about which of the contents it is about to publish the bucket already
// stores. A pass with few new contents asks for each with a HEAD just before writing it. One with many reads the
// keys under "content/" first, page by page, when those pages cost fewer requests than the HEADs would: a content
// the listing does not show is then written without asking.
//
// A content the listing shows is still asked for with a HEAD before the pass names it without writing it. A listing
// that is stale or wrong can therefore cost a needless write of the same content, never a manifest entry whose
// object is missing (which other devices would drop from the manifest, and with it the file).

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "records/result.h"
#include "store/r2_store.h"

namespace vault_sync {

// What one listing page is worth in HEADs: a pass lists when its new contents outnumber the pages it expects to
// read by this factor. A page of 1000 keys is one request, but pages are read one after another while HEADs go
// out several at a time, and a server takes longer to build a page than to answer a HEAD. Measured with
// listing_cost_bench (8 HEADs in flight, on a shared 8-core machine), a page took as long as 15-17 HEADs on radosgw
// and 42-45 on moto with 20 ms added to every request, and 73-87 (radosgw) and 41-42 (moto) on loopback without
// the delay. Above every delayed figure, a listing is chosen only where it also saves time against a distant
// bucket, and it always saves nearly every HEAD's request; on loopback it costs a few milliseconds at worst.
inline constexpr std::size_t kHeadsPerListingPage = 64;

// The pages a listing of "content/" is expected to take in a bucket whose manifest has `manifest_entries` entries
// (about one content object each).
std::size_t expected_listing_pages(std::size_t manifest_entries);
// Whether `new_contents` distinct contents are cheaper settled by a listing than by one HEAD each.
bool worth_listing(std::size_t new_contents, std::size_t manifest_entries);
// The most pages read for `new_contents` contents: past them, a listing of a bucket fuller than expected (or one
// without end) would cost more than the HEADs it saves, so the contents it did not reach are asked for instead.
std::size_t listing_page_budget(std::size_t new_contents);

class StoredContent {
 public:
  // Knows nothing: every content is asked for.
  StoredContent() = default;

  // Reads the keys under "content/" when `worth_listing` the distinct contents of `hashes` (content hash texts)
  // in a bucket whose manifest has `manifest_entries` entries; otherwise, and for no hashes, knows nothing. The
  // listing stops after `listing_page_budget` pages; what it had not reached by then is asked for. Failure: the
  // listing's SyncError::Store, which ends the pass like any failed request. The texts that `hashes` views must
  // outlive the result.
  static Result<StoredContent> learn(const R2Store& store, const std::vector<std::string_view>& hashes,
                                     std::size_t manifest_entries);

  // Whether the listing showed that no object of `hash` is stored, so that it is written without asking first.
  // False for a content it showed, and for one it did not reach or when there was no listing.
  bool known_absent(std::string_view hash) const;

  // Whether a listing was read.
  bool listed() const { return listed_; }

 private:
  bool listed_ = false;
  bool complete_ = false;
  // When the listing stopped early: the last key it read. Keys up to it came in the store's (sorted) order.
  std::string last_key_;
  // The wanted contents the listing showed (views into the caller's hashes).
  std::unordered_set<std::string_view> shown_;
};

}  // namespace vault_sync
