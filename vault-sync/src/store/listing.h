#pragma once
// Listing the bucket with ListObjectsV2 (whole, or the keys under a prefix), page by page, and the small tag scanner
// that reads the answer pages. The scanner is deliberately not an XML parser: it decodes no entities and knows no
// attributes, so a key stands exactly as written between its tags.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/result.h"
#include "store/cancel_signal.h"
#include "store/r2_store.h"

namespace vault_sync {

struct ListedObject {
  std::string key;     // exactly as written between the "Key" tags
  std::string etag;    // the "ETag" text of the same position without surrounding quotes; empty when absent
  std::uint64_t size;  // the "Size" text of the same position; 0 when absent or unreadable
  // How old the object was when its page was listed, by the bucket's clock: the page's "Date" header (this
  // machine's clock when the header is missing or unreadable) less the "LastModified" of the same position. None
  // when that position has no LastModified or it is no RFC 3339 time. Negative for a time after the page's.
  std::optional<std::chrono::seconds> age = std::nullopt;

  friend bool operator==(const ListedObject&, const ListedObject&) = default;
};

// More pages than any real bucket's listing takes (a thousand objects each), so that a store handing out a new
// continuation token on every page cannot keep a listing, and the sync lock of the clean-up around it, for ever.
inline constexpr std::size_t kMaxListingPages = 100'000;

// The most a whole listing holds in memory (its keys and etags, and their records): far more than the listing of
// any vault's bucket takes (about 120 bytes an object), so that a store listing endless distinct keys is refused
// long before the page limit, at a bounded cost.
inline constexpr std::size_t kMaxListingBytes = 256 * 1024 * 1024;

// What a listing stopped between its pages ends with (SyncError::Store).
inline constexpr const char* kListingStoppedText = "listing stopped: LIST";

// Every object of the bucket in page order, one signed GET per page, the pages one after the other. A page goes on
// to the next when its "IsTruncated" is exactly "true"; it must then carry a "NextContinuationToken" that no
// earlier page carried, and there are at most kMaxListingPages pages, so the listing always ends. Before each page
// after the first, `stop` (when given) is looked at: once it is cancelled, the listing ends with SyncError::Store
// kListingStoppedText. Any failure ends the whole listing and returns no objects: the store's `settings_error()`, a
// transport or body failure (SyncError::Store with the client's text), a status outside 200-299 (SyncError::Store
// "HTTP <status>: LIST"), a page over kMaxResponseBodyBytes (SyncError::Store "response body over 64 MiB: LIST"), a
// truncated page without a token (SyncError::Store "truncated page without continuation token: LIST"), with a
// token seen before (SyncError::Store "repeated continuation token: LIST"), truncated after the last page allowed
// (SyncError::Store "more than 100000 pages: LIST"), or holding more than kMaxListingBytes (SyncError::Store
// "listing over 256 MiB: LIST", as soon as a page takes it there).
Result<std::vector<ListedObject>> list_objects(const R2Store& store, const CancelSignal* stop = nullptr);
// The same with other limits (tests): past them, SyncError::Store "more than <max_pages> pages: LIST" and
// "listing over <max_bytes / 1 MiB> MiB: LIST".
Result<std::vector<ListedObject>> list_objects(const R2Store& store, const CancelSignal* stop, std::size_t max_pages,
                                               std::size_t max_bytes = kMaxListingBytes);

// The most keys a page of `list_keys_under` asks for: the largest page a store hands out.
inline constexpr std::size_t kListPageKeys = 1000;
// The largest page `list_keys_under` reads. A page of kListPageKeys keys takes under half a MiB.
inline constexpr std::size_t kMaxKeyPageBytes = 8 * 1024 * 1024;

// The keys of the objects whose keys begin with `prefix`, in the store's order: one signed GET per page of at most
// kListPageKeys keys, the pages one after the other, each page's keys (as `list_objects` reads them) handed to
// `page` as soon as that page has arrived. `page` returns whether to go on. Returns true when the last page was
// read, false when `page` stopped the listing before it. Bounded and failing as `list_objects` is (a page over
// kMaxKeyPageBytes: SyncError::Store "response body over 8 MiB: LIST"); a cancelled store fails the next page's
// request.
Result<bool> list_keys_under(const R2Store& store, std::string_view prefix,
                             const std::function<bool(std::vector<std::string> keys)>& page,
                             std::size_t max_pages = kMaxListingPages);

// Every text between "<tag>" and the next "</tag>", in document order; exact and case-sensitive.
std::vector<std::string> xml_tag_values(std::string_view text, std::string_view tag);
// The first of `xml_tag_values`, if any.
std::optional<std::string> xml_tag_value(std::string_view text, std::string_view tag);

// An unsigned decimal with an optional leading "+"; 0 for anything else and for values above 2^64-1.
std::uint64_t parse_listed_size(std::string_view text);

}  // namespace vault_sync
