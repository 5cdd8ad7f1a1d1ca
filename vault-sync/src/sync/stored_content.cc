/*
 * Chooses whether a pass lists the bucket's content keys before its uploads, and settles single
 * contents from what that listing showed. learn weighs the distinct hashes against the expected
 * pages, then keeps the wanted hashes it met and the last key read. known_absent answers from that
 * state without a request, and a failed listing yields its error, not partial knowledge.
 */
#include "sync/stored_content.h"

#include <algorithm>

#include "store/content_transfers.h"
#include "store/listing.h"

namespace vault_sync {
namespace {

constexpr std::string_view kContentPrefix = "content/";

}  // namespace

// The added page covers an empty manifest and a partly filled last page: at 1000 keys a page, 999
// entries give 1 and 1000 give 2.
std::size_t expected_listing_pages(std::size_t manifest_entries) { return manifest_entries / kListPageKeys + 1; }

bool worth_listing(std::size_t new_contents, std::size_t manifest_entries) {
  return new_contents >= kHeadsPerListingPage * expected_listing_pages(manifest_entries);
}

std::size_t listing_page_budget(std::size_t new_contents) {
  return std::max<std::size_t>(1, new_contents / kHeadsPerListingPage);
}

Result<StoredContent> StoredContent::learn(const R2Store& store, const std::vector<std::string_view>& hashes,
                                           std::size_t manifest_entries) {
  const std::unordered_set<std::string_view> wanted(hashes.begin(), hashes.end());
  StoredContent stored;
  if (wanted.empty() || !worth_listing(wanted.size(), manifest_entries)) return stored;

  const std::size_t budget = listing_page_budget(wanted.size());
  std::size_t pages = 0;
  auto complete = list_keys_under(store, kContentPrefix, [&](std::vector<std::string> keys) {
    for (const std::string& key : keys) {
      if (!key.starts_with(kContentPrefix)) continue;
      // Keeps the caller's view, as `key` dies with its page.
      if (const auto found = wanted.find(std::string_view(key).substr(kContentPrefix.size())); found != wanted.end())
        stored.shown_.insert(*found);
    }
    if (!keys.empty()) stored.last_key_ = std::move(keys.back());
    return ++pages < budget;
  });
  if (!complete) return std::move(complete).error();
  stored.listed_ = true;
  stored.complete_ = *complete;
  return stored;
}

bool StoredContent::known_absent(std::string_view hash) const {
  if (!listed_ || shown_.contains(hash)) return false;
  if (complete_) return true;
  // An early stop: only keys up to the last one read were covered (a store lists keys in sorted order; one that
  // does not can only cause a needless write).
  return content_object_key(hash) <= last_key_;
}

}  // namespace vault_sync
