// Retries and waits of content transfers, driven through a fault-injecting proxy in front of moto.

#include "store/content_transfers.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "store/sigv4.h"
#include "support/fault_proxy.h"
#include "support/s3_test_server.h"

namespace vault_sync {
namespace {

using namespace std::chrono_literals;
using testing::Fault;
using testing::FaultProxy;

ObjectBytes bytes_of(std::string_view text) { return ObjectBytes(text.begin(), text.end()); }

// 71 characters: "sha256:" is 7 and the digits are 64. The colon matters to the request counts
// below, since it travels as "%3A".
const std::string kHash = "sha256:" + std::string(64, 'c');
const std::string kContentKey = "content/" + kHash;

// GoogleTest builds a fresh fixture for each test, so the proxy's request log and its scripted
// faults start empty and counts can be stated exactly. Within one test the log keeps growing, so
// later checks compare with an earlier count.
class ContentTransfersOnMoto : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = testing::started_server("moto");
    ASSERT_TRUE(server.ok()) << server.error().display();
    // The bucket is made against the server itself, not through the proxy, so this request neither
    // uses up a fault nor shows in the counts. A fatal failure here keeps the test body from
    // running, which would otherwise dereference an empty `proxy_`.
    auto bucket = testing::create_bucket(*server, "transfers");
    ASSERT_TRUE(bucket.ok()) << bucket.error().display();
    proxy_ = std::make_unique<FaultProxy>(server->endpoint);
    bucket_ = *bucket;
  }

  // Each call builds a separate store, with its own count of request slots, while the stores of
  // one test share the proxy, its log and the bucket.
  R2Store store(StoreOptions options = {}) const { return testing::store_at(proxy_->endpoint(), bucket_, options); }

  // Requests that reached the proxy for `key`, by method.
  int requests_for(std::string_view method, std::string_view key) const {
    int n = 0;
    for (const auto& request : proxy_->requests())
      if (request.method == method && request.target == "/" + bucket_ + "/" + uri_path(key)) ++n;
    return n;
  }
  // Escapes the colon and nothing else, which is enough for the keys used here (letters, digits,
  // '-' and '/'). A key with another character that is escaped on the wire would match no request,
  // and an expected count of 0 would then pass without proving anything.
  static std::string uri_path(std::string_view key) {
    std::string out;
    for (const char c : key) out += c == ':' ? std::string("%3A") : std::string(1, c);
    return out;
  }

  std::unique_ptr<FaultProxy> proxy_;
  std::string bucket_;
};

TEST_F(ContentTransfersOnMoto, TheContentKeyIsThePrefixAndTheHashAsGiven) {
  EXPECT_EQ(content_object_key("sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"),
            "content/sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // 8 for "content/" plus 71 for the hash.
  EXPECT_EQ(content_object_key(kHash).size(), 79u);
}

TEST_F(ContentTransfersOnMoto, AGetThatFailsTwiceSucceedsOnTheThirdAttemptAfterTwoWaits) {
  const R2Store s = store();
  ASSERT_TRUE(put_object(s, kContentKey, bytes_of("sealed")).ok());
  // Faults are taken in the order scripted, one per GET: the first attempt gets the 500, the
  // second a body that breaks off, and the third reaches the stored object.
  proxy_->script(Fault::answer("GET", 500));
  proxy_->script(Fault::drop("GET"));
  const auto start = std::chrono::steady_clock::now();
  auto got = get_with_retry(s, kContentKey);
  ASSERT_TRUE(got.ok()) << got.error().display();
  EXPECT_EQ(*got, bytes_of("sealed"));
  // 50 ms after the first failure plus 100 ms after the second. Only a lower bound is checked, as
  // a loaded machine may take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
  EXPECT_EQ(requests_for("GET", kContentKey), 3);
}

TEST_F(ContentTransfersOnMoto, AStreamedReadStartsItsDestinationOverAtEveryAttempt) {
  const R2Store s = store();
  ASSERT_TRUE(put_object(s, kContentKey, bytes_of("sealed")).ok());
  proxy_->script(Fault::drop("GET"));  // "partial", then the body breaks off
  std::string received;
  int restarts = 0;
  const BodyDestination to{[&]() -> Result<void> {
                             ++restarts;
                             // Without this the bytes of the broken first attempt would stay in
                             // front of the second's, and `received` would not equal "sealed".
                             received.clear();
                             return {};
                           },
                           [&](std::span<const std::uint8_t> bytes) -> Result<void> {
                             received.append(bytes.begin(), bytes.end());
                             return {};
                           }};
  ASSERT_TRUE(get_into_with_retry(s, kContentKey, to));
  EXPECT_EQ(received, "sealed");
  // One before the attempt that broke off and one before the attempt that succeeded.
  EXPECT_EQ(restarts, 2);

  // Neither key: NotFound with the legacy key, nothing received. A destination that cannot take the body, cannot
  // start over or refuses the length announced ends the read at once with its own error: asked again, the store
  // would only fill it again.
  received.clear();
  auto missing = fetch_blob_into(s, "sha256:" + std::string(64, 'd'), "legacy-key", to);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), SyncError::not_found("legacy-key"));
  // The bodies of the two 404 answers must not reach the sink: the client hands on the body of a
  // 2xx answer alone.
  EXPECT_TRUE(received.empty());
  const SyncError full = SyncError::io(std::make_error_code(std::errc::no_space_on_device));
  const BodyDestination no_room{[] { return Result<void>(); },
                                [&](std::span<const std::uint8_t>) -> Result<void> { return full; }};
  // Taken anew before each read, because the log already holds the GETs made above: 2 here, so 3
  // are expected after the refused read.
  int gets_before = requests_for("GET", kContentKey);
  auto refused = get_into_with_retry(s, kContentKey, no_room);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), full);
  EXPECT_EQ(requests_for("GET", kContentKey), gets_before + 1);
  gets_before = requests_for("GET", kContentKey);
  // `restart` runs ahead of the request, so its failure leaves the count unchanged instead of
  // adding one.
  auto stuck = get_into_with_retry(s, kContentKey, {[&] { return Result<void>(full); }, to.sink});
  ASSERT_FALSE(stuck);
  EXPECT_EQ(stuck.error(), full);
  EXPECT_EQ(requests_for("GET", kContentKey), gets_before);

  // The length the answer announces is asked before its first byte is handed on.
  std::vector<std::optional<std::uint64_t>> announced;
  received.clear();
  const SyncError too_long = SyncError::store("too long");
  gets_before = requests_for("GET", kContentKey);
  auto unadmitted = get_into_with_retry(s, kContentKey,
                                        {to.restart, to.sink, [&](std::optional<std::uint64_t> length) -> Result<void> {
                                           announced.push_back(length);
                                           return too_long;
                                         }});
  ASSERT_FALSE(unadmitted);
  EXPECT_EQ(unadmitted.error(), too_long);
  // One entry shows that the question was asked once and no second attempt followed; 6 is the
  // length of "sealed".
  EXPECT_EQ(announced, (std::vector<std::optional<std::uint64_t>>{6}));
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(requests_for("GET", kContentKey), gets_before + 1);
}

TEST_F(ContentTransfersOnMoto, ANotFoundGetIsFinalAtOnce) {
  auto got = get_with_retry(store(), kContentKey);
  ASSERT_FALSE(got.ok());
  // No fault is scripted: the 404 comes from the server, as nothing was written under the key.
  EXPECT_EQ(got.error(), SyncError::not_found(kContentKey));
  EXPECT_EQ(requests_for("GET", kContentKey), 1);
}

TEST_F(ContentTransfersOnMoto, ThreeFailuresReturnTheLastErrorAfterAllWaits) {
  // The third status differs from the 503 and 500 before it, so the expected text can only come
  // from the last attempt. The PUT row ends in 404 to show that a write gives that status no
  // special treatment, unlike a read.
  const struct {
    const char* method;
    int status;
    std::function<SyncError(const R2Store&)> call;
    std::string text;
  } cases[] = {
      {"GET", 403, [](const R2Store& s) { return get_with_retry(s, kContentKey).error(); },
       "HTTP 403: GET /" + kContentKey},
      {"PUT", 404, [](const R2Store& s) { return put_blob_with_retry(s, kContentKey, bytes_of("x")).error(); },
       "HTTP 404: PUT /" + kContentKey},
  };
  for (const auto& c : cases) {
    proxy_->script(Fault::answer(c.method, 503));
    proxy_->script(Fault::answer(c.method, 500));
    proxy_->script(Fault::answer(c.method, c.status));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.call(store()), SyncError::store(c.text));
    // 50 + 100 + 200 ms: the wait after the third failure counts too.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms) << c.method;
    // Both rows use the same key and proxy; counting by method keeps the GET row's three requests
    // out of the PUT row's total.
    EXPECT_EQ(requests_for(c.method, kContentKey), 3) << c.method;
  }
}

TEST_F(ContentTransfersOnMoto, APutThatFailsOnceIsWrittenByTheNextAttempt) {
  const R2Store s = store();
  proxy_->script(Fault::answer("PUT", 503));
  auto written = put_blob_with_retry(s, kContentKey, bytes_of("sealed"));
  ASSERT_TRUE(written.ok()) << written.error().display();
  EXPECT_EQ(requests_for("PUT", kContentKey), 2);
  // Read back with the single-request call, so that no retry can hide a failure.
  auto got = get_object(s, kContentKey);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, bytes_of("sealed"));
  // Each attempt was signed afresh over the same body.
  for (const auto& request : proxy_->requests()) {
    // Covers the refused PUT as well as the accepted one; the count of 2 checked above ensures
    // that the loop has both to look at.
    if (request.method == "PUT") {
      EXPECT_EQ(request.header("x-amz-content-sha256"), sha256_hex(std::string_view("sealed")));
    }
  }
}

TEST_F(ContentTransfersOnMoto, A429Or503LowersTheRequestsInFlightAndOtherFailuresDoNot) {
  const struct {
    const char* method;
    int status;
    std::size_t limit;  // the store's number afterwards, from 8
  } cases[] = {
      {"GET", 503, 4}, {"PUT", 429, 4}, {"GET", 500, 8}, {"PUT", 403, 8},
  };
  for (const auto& c : cases) {
    // A new store per row, since a number lowered by one row would otherwise be the next row's
    // starting point.
    const R2Store s = store();
    ASSERT_EQ(s.request_slots().limit(), 8u);
    proxy_->script(Fault::answer(c.method, c.status));
    if (std::string_view(c.method) == "GET") {
      // The fault already scripted is for GET, so this PUT passes it by and the fault is left for
      // the read below.
      ASSERT_TRUE(put_object(s, kContentKey, bytes_of("sealed")).ok());
      EXPECT_TRUE(get_with_retry(s, kContentKey).ok()) << c.status;
    } else {
      EXPECT_TRUE(put_blob_with_retry(s, kContentKey, bytes_of("sealed")).ok()) << c.status;
    }
    // The number is read after the retry has succeeded, so the rows also show that this one
    // success does not raise it: 8 falls to 4 on a 503 or 429 and is still 4 here.
    EXPECT_EQ(s.request_slots().limit(), c.limit) << c.method << " " << c.status;
  }
}

TEST_F(ContentTransfersOnMoto, FetchPrefersTheContentObjectAndFallsBackToTheLegacyKey) {
  const R2Store s = store();
  const std::string legacy = "7f0c2a4e-legacy-entry";
  ASSERT_TRUE(put_object(s, legacy, bytes_of("legacy blob")).ok());

  auto from_legacy = fetch_blob(s, kHash, legacy);
  ASSERT_TRUE(from_legacy.ok()) << from_legacy.error().display();
  EXPECT_EQ(*from_legacy, bytes_of("legacy blob"));
  // The missing content object costs one request, because its 404 is final; a retried 404 would
  // show as 3.
  EXPECT_EQ(requests_for("GET", kContentKey), 1);
  EXPECT_EQ(requests_for("GET", legacy), 1);

  ASSERT_TRUE(put_object(s, kContentKey, bytes_of("content blob")).ok());
  auto from_content = fetch_blob(s, kHash, legacy);
  ASSERT_TRUE(from_content.ok()) << from_content.error().display();
  EXPECT_EQ(*from_content, bytes_of("content blob"));
  EXPECT_EQ(requests_for("GET", legacy), 1);  // not touched again
}

TEST_F(ContentTransfersOnMoto, FetchWithBothMissingNamesTheLegacyKey) {
  auto got = fetch_blob(store(), kHash, "missing-legacy");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), SyncError::not_found("missing-legacy"));
  // Counts every request through the proxy, whatever its key: one 404 for the content object and
  // one for the legacy key.
  EXPECT_EQ(proxy_->requests().size(), 2u);
}

TEST_F(ContentTransfersOnMoto, FetchReturnsAContentReadFailureWithoutTryingTheLegacyKey) {
  // The 403 has to cover all three attempts. If a later one reached the server, its 404 for the
  // missing object would send the fetch on to the legacy key.
  proxy_->script(Fault::answer("GET", 403, {}, {}, 3));
  auto got = fetch_blob(store(), kHash, "legacy");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), SyncError::store("HTTP 403: GET /" + kContentKey));
  EXPECT_EQ(requests_for("GET", kContentKey), 3);
  EXPECT_EQ(requests_for("GET", "legacy"), 0);
}

TEST_F(ContentTransfersOnMoto, CancellingEndsTheWaitsAndTheAttempts) {
  StoreOptions options;
  // The store is given a copy of `options`, yet the later `options.cancel.cancel()` has to reach
  // it: the test relies on copies of the signal sharing one state.
  const R2Store s = store(options);
  proxy_->script(Fault::answer("GET", 500, {}, {}, 3));
  // Cancel once the first attempt has reached the server, whatever the machine's load: the answer may still be on
  // its way (then the request ends as aborted) or already in (then the wait before the second attempt ends).
  std::thread stopper([&] {
    while (requests_for("GET", kContentKey) == 0) std::this_thread::sleep_for(1ms);
    options.cancel.cancel();
  });
  auto got = get_with_retry(s, kContentKey);
  // Joined before the first ASSERT, which may return from the test: destroying a thread that is
  // still joinable ends the whole process.
  stopper.join();
  ASSERT_FALSE(got.ok());
  EXPECT_THAT(got.error().display(), ::testing::AnyOf("store: HTTP 500: GET /" + kContentKey,
                                                      std::string("store: ") +
                                                          curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK)));
  // This count is what proves the cancellation: three uncancelled attempts would end in the same
  // HTTP 500 text, but with 3 requests.
  EXPECT_EQ(requests_for("GET", kContentKey), 1);
}

}  // namespace
}  // namespace vault_sync
