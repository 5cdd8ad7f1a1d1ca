/*
 * Fetches a bucket listing page by page and picks the values out of each page with a plain text
 * search for tags. read_pages owns the loop: it has the request signed and sent, turns failures
 * into errors, hands the page's text to a callback and then looks for the token of the next page.
 * list_objects and list_keys_under differ in their query, their page limit and their callback: the
 * first gathers records under a memory limit, the second passes the keys straight on.
 */
#include "store/listing.h"

#include <curl/curl.h>

#include <functional>
#include <limits>
#include <set>

#include "crypto/sha256.h"
#include "records/utc_time.h"
#include "records/utf8.h"
#include "store/object_requests.h"
#include "store/signed_request.h"
#include "store/sigv4.h"

namespace vault_sync {

// An opening tag that is never closed ends the scan, so a page cut off inside its second key gives
// only the first.
std::vector<std::string> xml_tag_values(std::string_view text, std::string_view tag) {
  const std::string open = "<" + std::string(tag) + ">";
  const std::string close = "</" + std::string(tag) + ">";
  std::vector<std::string> values;
  std::size_t position = 0;
  while (true) {
    const std::size_t start = text.find(open, position);
    if (start == std::string_view::npos) break;
    const std::size_t value_start = start + open.size();
    const std::size_t end = text.find(close, value_start);
    if (end == std::string_view::npos) break;
    values.emplace_back(text.substr(value_start, end - value_start));
    position = end + close.size();
  }
  return values;
}

std::optional<std::string> xml_tag_value(std::string_view text, std::string_view tag) {
  auto values = xml_tag_values(text, tag);
  if (values.empty()) return std::nullopt;
  return std::move(values.front());
}

std::uint64_t parse_listed_size(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before it happens: the step fits exactly when value is at most (kMax -
    // digit) / 10. After 1844674407370955161 a 5 still fits and gives kMax, while a 6 returns 0.
    if (value > (kMax - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

namespace {

std::optional<std::chrono::seconds> listed_age(std::string_view last_modified, std::int64_t clock) {
  const auto modified = parse_utc_time(last_modified);
  if (!modified) return std::nullopt;
  return std::chrono::seconds(clock - modified->seconds);
}

// Reads a listing's pages one after the other, `query_tail` being the listing's own parameters after any
// continuation token (sorted, so that the same text is the signed canonical query and the URL's query). Hands each
// page's answer and text to `page`, which returns whether to go on. True when the last page was read, false when
// `page` stopped the listing; the failures and bounds are those `list_objects` describes, with `max_body` the
// largest page.
Result<bool> read_pages(const R2Store& store, const std::string& query_tail, std::size_t max_body,
                        const CancelSignal* stop, std::size_t max_pages,
                        const std::function<bool(const HttpResponse& response, const std::string& text)>& page) {
  const std::string path = "/" + store.bucket() + "/";
  std::optional<std::string> token;
  // A store that hands a token out twice would be listed for ever. Digests are kept, not the tokens: a store's
  // tokens may be long.
  std::set<Sha256Digest> tokens_seen;
  for (std::size_t page_number = 1;; ++page_number) {
    if (page_number > 1 && stop != nullptr && stop->cancelled()) return SyncError::store(kListingStoppedText);
    // The token may hold characters that mean something in a query, so it is encoded: a+b= becomes
    // a%2Bb%3D. It goes first because continuation-token sorts before list-type, and the signature
    // needs the parameters in order.
    const std::string query = token ? "continuation-token=" + uri_encode(*token) + "&" + query_tail : query_tail;
    auto response = send_signed(store, {.method = "GET",
                                        .canonical_uri = path,
                                        .query = query,
                                        .body = {},
                                        .unsigned_headers = {},
                                        .max_success_body = max_body});
    if (!response) return std::move(response).error();
    // The status is judged before the body, so an error answer is reported by its code even when
    // its body was also too large or cut short.
    if (response->status < 200 || response->status > 299)
      return SyncError::store("HTTP " + std::to_string(response->status) + ": LIST");
    if (response->body_too_large) return body_too_large_error(max_body, "LIST");
    if (response->transfer_error) return SyncError::store(*response->transfer_error);

    const std::string text = to_valid_utf8(
        std::string_view(reinterpret_cast<const char*>(response->body.data()), response->body.size()));
    const bool go_on = page(*response, text);
    // The last page gives true even when the callback asked to stop on it, so a caller that stops
    // for a reason of its own must remember it, as list_objects does with its flag.
    if (xml_tag_value(text, "IsTruncated") != "true") return true;
    if (!go_on) return false;
    token = xml_tag_value(text, "NextContinuationToken");
    if (!token) return SyncError::store("truncated page without continuation token: LIST");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(token->data());
    // insert reports false for a digest already held. With tokens A, B, A the listing ends after
    // the third page, before A's page is fetched again.
    if (!tokens_seen.insert(sha256({bytes, token->size()})).second)
      return SyncError::store("repeated continuation token: LIST");
    // Reached only when another page is due, so a listing of exactly max_pages pages succeeds and
    // a longer one fails.
    if (page_number >= max_pages) return SyncError::store("more than " + std::to_string(max_pages) + " pages: LIST");
  }
}

}  // namespace

Result<std::vector<ListedObject>> list_objects(const R2Store& store, const CancelSignal* stop) {
  return list_objects(store, stop, kMaxListingPages);
}

Result<std::vector<ListedObject>> list_objects(const R2Store& store, const CancelSignal* stop, std::size_t max_pages,
                                               std::size_t max_bytes) {
  std::vector<ListedObject> listed;
  std::size_t held = 0;
  bool over = false;
  auto read = read_pages(store, "list-type=2", kMaxResponseBodyBytes, stop, max_pages,
                         [&](const HttpResponse& response, const std::string& page) {
                           auto keys = xml_tag_values(page, "Key");
                           const auto etags = xml_tag_values(page, "ETag");
                           const auto sizes = xml_tag_values(page, "Size");
                           const auto modified = xml_tag_values(page, "LastModified");
                           const std::int64_t clock = bucket_clock(response);
                           for (std::size_t i = 0; i < keys.size(); ++i) {
                             // Counts across pages, and before the record is stored, so the
                             // records kept stay within max_bytes by this count. The key's size
                             // must be read here, since the key is moved away below.
                             held += sizeof(ListedObject) + keys[i].size() + (i < etags.size() ? etags[i].size() : 0);
                             if (held > max_bytes) {
                               over = true;
                               return false;
                             }
                             listed.push_back(
                                 {.key = std::move(keys[i]),
                                  .etag = i < etags.size() ? trim_etag_quotes(etags[i]) : std::string(),
                                  .size = i < sizes.size() ? parse_listed_size(sizes[i]) : 0,
                                  .age = i < modified.size() ? listed_age(modified[i], clock) : std::nullopt});
                           }
                           return true;
                         });
  if (!read) return std::move(read).error();
  // Checked apart from the value of read, which is true when the limit was passed on the last
  // page.
  if (over) return SyncError::store("listing over " + std::to_string(max_bytes / (1024 * 1024)) + " MiB: LIST");
  return listed;
}

Result<bool> list_keys_under(const R2Store& store, std::string_view prefix,
                             const std::function<bool(std::vector<std::string> keys)>& page,
                             std::size_t max_pages) {
  // These parameters must stay in sorted order, because the same text is signed. No stop signal is
  // passed on below, so between pages it is the callback's answer that can end the listing early.
  const std::string query_tail =
      "list-type=2&max-keys=" + std::to_string(kListPageKeys) + "&prefix=" + uri_encode(prefix);
  return read_pages(store, query_tail, kMaxKeyPageBytes, nullptr, max_pages,
                    [&](const HttpResponse&, const std::string& text) { return page(xml_tag_values(text, "Key")); });
}

}  // namespace vault_sync
