/*
 * Checks how bucket listings are read, joined and brought to an end, against answers the tests
 * make up themselves. The ListingPages tests queue XML pages in a FaultProxy, then compare the
 * objects returned and the requests the proxy recorded. EndlessListing answers from a handler that
 * counts pages on the server's side, so its tests can tell how far a listing went before a page
 * limit or a cancel ended it. Answers must be queued, and handlers registered, before the listing
 * starts.
 */
#include "store/listing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "records/utc_time.h"
#include "support/fault_proxy.h"
#include "support/loopback_http_server.h"
#include "support/s3_test_server.h"

namespace vault_sync {
namespace {

using testing::Fault;
using testing::FaultProxy;

// Tags are matched as exact text: `Key` finds neither `KeyCount` nor a tag with an attribute,
// letter case counts, and an opening tag without its closing one yields nothing. Values come back
// raw, with entities undecoded and spaces kept.
TEST(XmlTagValues, ScanExactTagsInDocumentOrder) {
  const std::string page =
      "<KeyCount>2</KeyCount><Contents><Key>a &amp; b</Key></Contents><Contents><Key> spaced </Key></Contents>"
      "<Key attr=\"x\">ignored</Key><Key>unclosed";
  EXPECT_EQ(xml_tag_values(page, "Key"), (std::vector<std::string>{"a &amp; b", " spaced "}));
  EXPECT_EQ(xml_tag_value(page, "KeyCount"), "2");
  EXPECT_EQ(xml_tag_value(page, "IsTruncated"), std::nullopt);
  EXPECT_EQ(xml_tag_values("<key>lower</key>", "Key"), std::vector<std::string>{});
}

// Malformed text gives 0 and not an error. One leading plus is accepted, but spaces, a minus sign
// and exponents are not. 18446744073709551615 is the largest 64-bit value; one more must give 0
// rather than wrap.
TEST(ParseListedSize, ReadsPlainDecimalsAndGivesZeroForAnythingElse) {
  const struct {
    std::string text;
    std::uint64_t size;
  } cases[] = {
      {"0", 0}, {"5", 5}, {"+5", 5}, {"-1", 0}, {"", 0}, {"+", 0}, {" 5", 0}, {"5 ", 0}, {"1e3", 0},
      {"18446744073709551615", 18446744073709551615ull}, {"18446744073709551616", 0}, {"99999999999999999999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_listed_size(c.text), c.size) << c.text;
}

std::string page(const std::string& contents, const std::string& tail) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ListBucketResult><Name>bkt</Name>" + contents + tail +
         "</ListBucketResult>";
}

std::string object(const std::string& key, const std::string& etag, const std::string& size) {
  return "<Contents><Key>" + key + "</Key><ETag>" + etag + "</ETag><Size>" + size + "</Size></Contents>";
}

class ListingPages : public ::testing::Test {
 protected:
  void answer_pages(const std::vector<std::pair<int, std::string>>& pages) {
    for (const auto& [status, body] : pages) proxy_.script(Fault::answer("GET", status, {}, body));
  }
  Result<std::vector<ListedObject>> list() { return list_objects(testing::store_at(proxy_.endpoint(), "bkt")); }

  FaultProxy proxy_{""};
};

TEST_F(ListingPages, AnEmptyBucketIsOnePageWithoutKeys) {
  answer_pages({{200, page("", "<KeyCount>0</KeyCount><IsTruncated>false</IsTruncated>")}});
  auto listed = list();
  ASSERT_TRUE(listed.ok()) << listed.error().display();
  EXPECT_TRUE(listed->empty());
  ASSERT_EQ(proxy_.requests().size(), 1u);
  EXPECT_EQ(proxy_.requests()[0].target, "/bkt/?list-type=2");
}

TEST_F(ListingPages, TheSecondPageCarriesTheEncodedTokenAndFollowsTheFirst) {
  answer_pages({
      {200, page(object("a", "\"e1\"", "1"), "<IsTruncated>true</IsTruncated>"
                                             "<NextContinuationToken>t/k+n=</NextContinuationToken>")},
      {200, page(object("b", "&quot;e2&quot;", "+2"), "<IsTruncated>false</IsTruncated>")},
  });
  auto listed = list();
  ASSERT_TRUE(listed.ok()) << listed.error().display();
  // Only literal quotes are trimmed from an etag: the second one is written with `&quot;` and
  // stays as it is, since entities are not decoded. The size `+2` reads as 2.
  EXPECT_EQ(*listed, (std::vector<ListedObject>{{"a", "e1", 1}, {"b", "&quot;e2&quot;", 2}}));
  const auto requests = proxy_.requests();
  ASSERT_EQ(requests.size(), 2u);
  // In the token `t/k+n=` the slash, plus and equals sign become %2F, %2B and %3D; a bare plus
  // could be read as a space. Parameters stand in name order, as the SigV4 canonical query needs.
  EXPECT_EQ(requests[1].target, "/bkt/?continuation-token=t%2Fk%2Bn%3D&list-type=2");
  EXPECT_NE(requests[0].header("Authorization"), requests[1].header("Authorization"));
}

TEST_F(ListingPages, OnlyAnExactTrueWithATokenAsksForAnotherPage) {
  for (const std::string truncated :
       {"<IsTruncated>True</IsTruncated><NextContinuationToken>t</NextContinuationToken>",
        "<IsTruncated> true</IsTruncated><NextContinuationToken>t</NextContinuationToken>",
        "<NextContinuationToken>t</NextContinuationToken>"}) {
    // A proxy for each case: the second answer is meant to stay unused, and in a shared queue it
    // would be served to the next case's first request.
    FaultProxy proxy("");
    proxy.script(Fault::answer("GET", 200, {}, page(object("only", "e", "3"), truncated)));
    // Queued so that a wrongly requested second page would succeed and show up as the key `never`
    // and a count of 2, instead of as some transport error.
    proxy.script(Fault::answer("GET", 200, {}, page(object("never", "e", "3"), "")));
    auto listed = list_objects(testing::store_at(proxy.endpoint(), "bkt"));
    ASSERT_TRUE(listed.ok()) << listed.error().display();
    EXPECT_EQ(*listed, (std::vector<ListedObject>{{"only", "e", 3}})) << truncated;
    EXPECT_EQ(proxy.requests().size(), 1u) << truncated;
  }
}

TEST_F(ListingPages, KeysEtagsAndSizesArePairedByPosition) {
  // The literal is split after \xFF because a hex escape takes in any hex digits that follow, and
  // the 3 would become part of it. The object without etag and size stands last, so no later
  // object is affected by the gap.
  answer_pages({{200, page("<Contents><Key>k1</Key><ETag>\"x\"</ETag><Size>-1</Size></Contents>"
                           "<Contents><Key>k2</Key><ETag>y</ETag><Size></Size></Contents>"
                           "<Contents><Key>k\xFF" "3</Key></Contents>",
                           "<IsTruncated>false</IsTruncated>")}});
  auto listed = list();
  ASSERT_TRUE(listed.ok()) << listed.error().display();
  // Sizes of -1 and of no text give 0, while an absent etag gives an empty one. The byte 0xFF
  // cannot occur in UTF-8 and is replaced by U+FFFD, which is EF BF BD.
  EXPECT_EQ(*listed, (std::vector<ListedObject>{{"k1", "x", 0}, {"k2", "y", 0}, {"k\xEF\xBF\xBD" "3", "", 0}}));
}

std::vector<std::optional<std::chrono::seconds>> ages_of(const std::vector<ListedObject>& listed) {
  std::vector<std::optional<std::chrono::seconds>> ages;
  for (const ListedObject& object : listed) ages.push_back(object.age);
  return ages;
}

TEST_F(ListingPages, AgesAreThePagesDateLessLastModifiedPairedByPosition) {
  using std::chrono::seconds;
  // Against the Date of 04:04:05, 03:04:05 is 3600 seconds old and 04:04:35 is 30 seconds ahead,
  // giving -30: negative ages are kept, not clamped to zero. An unreadable or missing time gives
  // no age, but its object is still listed.
  proxy_.script(Fault::answer(
      "GET", 200, {{"Date", "Thu, 02 Jan 2025 04:04:05 GMT"}},
      page("<Contents><Key>hour</Key><LastModified>2025-01-02T03:04:05.000Z</LastModified></Contents>"
           "<Contents><Key>ahead</Key><LastModified>2025-01-02T04:04:35Z</LastModified></Contents>"
           "<Contents><Key>unreadable</Key><LastModified>yesterday</LastModified></Contents>"
           "<Contents><Key>undated</Key></Contents>",
           "<IsTruncated>false</IsTruncated>")));
  auto listed = list();
  ASSERT_TRUE(listed.ok()) << listed.error().display();
  EXPECT_EQ(ages_of(*listed),
            (std::vector<std::optional<seconds>>{seconds(3600), seconds(-30), std::nullopt, std::nullopt}));
}

TEST_F(ListingPages, APageWithoutAReadableDateIsAgedByThisMachinesClock) {
  using std::chrono::seconds;
  const UtcTime ten_minutes_ago{UtcTime::now().seconds - 600, 0};
  const std::string contents =
      "<Contents><Key>k</Key><LastModified>" + format_utc_time(ten_minutes_ago) + "</LastModified></Contents>";
  for (const HttpHeaders& headers : {HttpHeaders{}, HttpHeaders{{"Date", "not a date"}}}) {
    FaultProxy proxy("");
    proxy.script(Fault::answer("GET", 200, headers, page(contents, "<IsTruncated>false</IsTruncated>")));
    auto listed = list_objects(testing::store_at(proxy.endpoint(), "bkt"));
    ASSERT_TRUE(listed.ok()) << listed.error().display();
    ASSERT_EQ(listed->size(), 1u);
    ASSERT_TRUE(listed->front().age.has_value());
    // Time only passes between taking `ten_minutes_ago` and the listing, so 600 is the floor; the
    // upper bound leaves a minute for a slow run.
    EXPECT_GE(*listed->front().age, seconds(600));
    EXPECT_LT(*listed->front().age, seconds(660));
  }
}

TEST_F(ListingPages, AFailureOnAnyPageFailsTheWholeListing) {
  answer_pages({
      {200, page(object("a", "e", "1"), "<IsTruncated>true</IsTruncated>"
                                        "<NextContinuationToken>t</NextContinuationToken>")},
      {403, "<Error><Code>AccessDenied</Code></Error>"},
  });
  auto listed = list();
  // The object `a` from the good first page is not handed out as a partial result: a caller could
  // take it for the whole bucket.
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error(), SyncError::store("HTTP 403: LIST"));
}

TEST_F(ListingPages, ABrokenPageIsATransportFailure) {
  proxy_.script(Fault::drop("GET"));
  auto listed = list();
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error().kind(), SyncError::Store);
  EXPECT_FALSE(listed.error().detail().starts_with("HTTP ")) << listed.error().detail();
}

TEST_F(ListingPages, AListingThatWouldNeverEndIsAnError) {
  const std::string next = "<IsTruncated>true</IsTruncated><NextContinuationToken>again</NextContinuationToken>";
  // In the first case both pages carry the token `again`, so the listing ends after 2 requests
  // instead of going round in circles. An empty `pages` marks the case answered by an oversized
  // body.
  const struct {
    std::vector<std::string> pages;
    std::string error;
    std::size_t requests;
  } cases[] = {
      {{page(object("a", "e", "1"), next), page(object("b", "e", "1"), next)},
       "repeated continuation token: LIST", 2},
      {{page(object("a", "e", "1"), "<IsTruncated>true</IsTruncated>")},
       "truncated page without continuation token: LIST", 1},
      {{}, "response body over 64 MiB: LIST", 1},
  };
  for (const auto& c : cases) {
    FaultProxy proxy("");
    for (const auto& body : c.pages) proxy.script(Fault::answer("GET", 200, {}, body));
    if (c.pages.empty()) proxy.script(Fault::flood("", kMaxResponseBodyBytes + 1));
    // Whatever else the store would answer: the same truncated page, for ever.
    proxy.script(Fault::answer("GET", 200, {}, page(object("z", "e", "1"), next), 1000));
    auto listed = list_objects(testing::store_at(proxy.endpoint(), "bkt"));
    ASSERT_FALSE(listed.ok()) << c.error;
    EXPECT_EQ(listed.error(), SyncError::store(c.error));
    EXPECT_EQ(proxy.requests().size(), c.requests) << c.error;
  }
}

// A store that hands out a new continuation token with every page, for as long as it is asked.
class EndlessListing : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.routes().Get(".*", [this](const httplib::Request&, httplib::Response& response) {
      // One number serves key and token, so page 3 holds `k3` and points to `t3`; no token comes
      // twice, so the repeated-token check cannot end the listing. The counter is atomic because
      // the handler runs on a server thread.
      const int served = ++pages_;
      response.set_content(page(object("k" + std::to_string(served), "e", "1"),
                                "<IsTruncated>true</IsTruncated><NextContinuationToken>t" + std::to_string(served) +
                                    "</NextContinuationToken>"),
                           "application/xml");
    });
    server_.start();
  }
  R2Store store() const { return testing::store_at(server_.endpoint(), "bkt"); }

  testing::LoopbackHttpServer server_;
  std::atomic<int> pages_{0};
};

TEST_F(EndlessListing, EndsPastItsPageLimit) {
  // With a limit of 5 the listing asks for five pages and fails because the fifth still announces
  // more; a sixth is not requested.
  auto listed = list_objects(store(), nullptr, 5);
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error(), SyncError::store("more than 5 pages: LIST"));
  EXPECT_EQ(pages_.load(), 5);
  EXPECT_EQ(kMaxListingPages, 100'000u);

  pages_ = 0;
  auto keys = list_keys_under(store(), "content/", [](std::vector<std::string>) { return true; }, 5);
  ASSERT_FALSE(keys.ok());
  EXPECT_EQ(keys.error(), SyncError::store("more than 5 pages: LIST"));
  EXPECT_EQ(pages_.load(), 5);
}

TEST(EndlessListingOfDistinctKeys, EndsOnceItWouldHoldMoreThanItsBytes) {
  // Every page a thousand new keys of 200 bytes: far past any bound in memory long before the page limit.
  std::atomic<int> pages{0};
  // Declared after `pages`, which its handler holds by reference, so the server is destroyed
  // first.
  testing::LoopbackHttpServer server;
  server.routes().Get(".*", [&](const httplib::Request&, httplib::Response& response) {
    const int served = ++pages;
    std::string contents;
    for (int i = 0; i < 1000; ++i)
      contents += object("k" + std::to_string(served) + "-" + std::to_string(i) + std::string(190, 'k'), "\"e\"", "1");
    response.set_content(page(contents, "<IsTruncated>true</IsTruncated><NextContinuationToken>t" +
                                            std::to_string(served) + "</NextContinuationToken>"),
                         "application/xml");
  });
  server.start();
  auto listed = list_objects(testing::store_at(server.endpoint(), "bkt"), nullptr, kMaxListingPages, 4 * 1024 * 1024);
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error(), SyncError::store("listing over 4 MiB: LIST"));
  // About 300 bytes an object held: 4 MiB are reached on the fifteenth page.
  EXPECT_LE(pages.load(), 20);
  EXPECT_EQ(kMaxListingBytes, 256u * 1024 * 1024);
}

TEST_F(EndlessListing, AStopEndsItBetweenTwoPages) {
  CancelSignal stop;
  std::thread stopper([&] {
    while (pages_.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop.cancel();
  });
  auto listed = list_objects(store(), &stop);
  // Joined before the assertions: a fatal one returns from the test, and destroying a thread that
  // is still joinable terminates the program.
  stopper.join();
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error(), SyncError::store(kListingStoppedText));
  // The two threads are not in step, so more pages may be served before the cancel is seen; hence
  // no exact count.
  EXPECT_GE(pages_.load(), 3);
}

TEST_F(EndlessListing, ACancelledStoreEndsAPrefixListingBeforeItsNextPage) {
  StoreOptions options;
  // A copy shares its state with the signal inside `options`, so cancelling it here reaches the
  // store built from them.
  const CancelSignal cancel = options.cancel;
  int pages = 0;
  auto keys = list_keys_under(testing::store_at(server_.endpoint(), "bkt", options), "content/",
                              [&](std::vector<std::string>) {
                                // Returns true even on the page that cancels, so that the cancel
                                // and not the callback ends the listing. It runs between two
                                // requests, which is why the server's count can be exactly 3.
                                if (++pages == 3) cancel.cancel();
                                return true;
                              });
  ASSERT_FALSE(keys.ok());
  EXPECT_EQ(keys.error().kind(), SyncError::Store) << keys.error().display();
  EXPECT_EQ(pages_.load(), 3) << "no page may be asked for after the cancel";
}

}  // namespace
}  // namespace vault_sync
