// Answers a well-behaved server does not give on demand, through a fault-injecting proxy in front of moto: status
// texts, etag rules, conditional headers as sent, broken and stalled answers.

#include "store/object_requests.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/fault_proxy.h"
#include "support/s3_test_server.h"
#include "support/time_bound.h"

namespace vault_sync {
namespace {

using namespace std::chrono_literals;
using testing::Fault;
using testing::FaultProxy;

ObjectBytes bytes_of(std::string_view text) { return ObjectBytes(text.begin(), text.end()); }

// The store talks to the proxy, which passes requests on to moto unless a fault is scripted for
// them. The proxy is made in SetUp because it needs the endpoint of the started server; the bucket
// is created at that server directly, so the proxy's recorded requests begin with the test's own.
class ObjectRequestsOnMoto : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = testing::started_server("moto");
    ASSERT_TRUE(server.ok()) << server.error().display();
    auto bucket = testing::create_bucket(*server, "requests");
    ASSERT_TRUE(bucket.ok()) << bucket.error().display();
    proxy_ = std::make_unique<FaultProxy>(server->endpoint);
    bucket_ = *bucket;
  }
  R2Store store(StoreOptions options = {}) const { return testing::store_at(proxy_->endpoint(), bucket_, options); }

  std::unique_ptr<FaultProxy> proxy_;
  std::string bucket_;
};

TEST_F(ObjectRequestsOnMoto, StatusFailuresCarryTheStatusVerbAndKey) {
  const R2Store s = store();
  const std::string key = "content/sha256:ab cd";
  // The same status means different things to different requests. A 404 is NotFound for GET, an
  // ordinary failure for both kinds of PUT and success for DELETE; a 412 is a failure for a plain
  // PUT, which sent no condition to lose. A 301 is reported, not followed.
  const struct {
    const char* method;
    int status;
    // Gives nullopt for success, which only the last case expects; the default SyncError there is
    // a filler that makes an unexpected failure compare unequal.
    std::function<std::optional<SyncError>()> call;
    std::optional<SyncError> expected;
  } cases[] = {
      {"GET", 403, [&] { return std::optional(get_object(s, key).error()); },
       SyncError::store("HTTP 403: GET /content/sha256:ab cd")},
      {"GET", 404, [&] { return std::optional(get_object(s, key).error()); }, SyncError::not_found(key)},
      {"GET", 301, [&] { return std::optional(get_object(s, key).error()); },
       SyncError::store("HTTP 301: GET /content/sha256:ab cd")},
      {"PUT", 404, [&] { return std::optional(put_object(s, key, bytes_of("x")).error()); },
       SyncError::store("HTTP 404: PUT /content/sha256:ab cd")},
      {"PUT", 412, [&] { return std::optional(put_object(s, key, bytes_of("x")).error()); },
       SyncError::store("HTTP 412: PUT /content/sha256:ab cd")},
      {"PUT", 404, [&] { return std::optional(put_object_cas(s, key, bytes_of("x"), "e").error()); },
       SyncError::store("HTTP 404: PUT-CAS /content/sha256:ab cd")},
      {"PUT", 503, [&] { return std::optional(put_object_cas(s, key, bytes_of("x"), "").error()); },
       SyncError::store("HTTP 503: PUT-CAS /content/sha256:ab cd")},
      {"HEAD", 500, [&] { return std::optional(head_object(s, key).error()); },
       SyncError::store("HTTP 500: HEAD /content/sha256:ab cd")},
      {"DELETE", 500, [&] { return std::optional(delete_object(s, key).error()); },
       SyncError::store("HTTP 500: DELETE /content/sha256:ab cd")},
      {"DELETE", 404, [&] { return delete_object(s, key).ok() ? std::nullopt : std::optional(SyncError()); },
       std::nullopt},
  };
  for (const auto& c : cases) {
    proxy_->script(Fault::answer(c.method, c.status));
    const auto error = c.call();
    // The expected errors are built from text alone and have status 0, yet equal the ones that
    // carry 403 or 500, so this comparison does not check the number; the next step does.
    EXPECT_EQ(error, c.expected) << c.method << " " << c.status;
    // The status is carried as a number too (the retries and the number of requests in flight go by it).
    if (error && error->kind() == SyncError::Store) EXPECT_EQ(error->http_status(), c.status) << c.method;
  }
  EXPECT_EQ(SyncError::store("HTTP 503: GET /k").http_status(), 0) << "a text alone carries no status";
}

TEST_F(ObjectRequestsOnMoto, ALostRaceIs409Or412AndNotAnError) {
  const R2Store s = store();
  // Both statuses give a result that is ok but holds no etag, which is how a caller tells a lost
  // race from a failed request.
  for (const int status : {409, 412}) {
    proxy_->script(Fault::answer("PUT", status));
    auto written = put_object_cas(s, "manifests/m2", bytes_of("x"), "etag");
    ASSERT_TRUE(written.ok()) << written.error().display();
    EXPECT_FALSE(written->has_value()) << status;
  }
}

TEST_F(ObjectRequestsOnMoto, AWonRaceGivesTheEtagOfTheAnswerOrNoneWhenItCarriedNone) {
  const R2Store s = store();
  auto created = put_object_cas(s, "manifests/m3", bytes_of("v1"), "");
  ASSERT_TRUE(created.ok() && created->has_value());
  auto etag = head_object(s, "manifests/m3");
  ASSERT_TRUE(etag.ok() && etag->has_value());
  EXPECT_EQ(**created, **etag);
  EXPECT_EQ((*created)->find('"'), std::string::npos);

  // The write itself succeeds and only the etag is lost from the answer. The result must then hold
  // an empty string, since nullopt would report a lost race and the caller would take its own
  // write for another's.
  proxy_->script(Fault::without_etag("PUT"));
  auto unnamed = put_object_cas(s, "manifests/m3", bytes_of("v2"), **etag);
  ASSERT_TRUE(unnamed.ok() && unnamed->has_value());
  EXPECT_EQ(**unnamed, "");
}

TEST_F(ObjectRequestsOnMoto, ConditionalHeadersAreSentAsAskedAndOthersAreNot) {
  const R2Store s = store();
  ASSERT_TRUE(put_object_cas(s, "manifests/m1", bytes_of("v1"), "").ok());
  auto etag = head_object(s, "manifests/m1");
  ASSERT_TRUE(etag.ok() && etag->has_value());
  ASSERT_TRUE(put_object_cas(s, "manifests/m1", bytes_of("v2"), **etag).ok());
  ASSERT_TRUE(put_object(s, "manifests/m1", bytes_of("v3")).ok());

  const auto requests = proxy_->requests();
  // In order: the create, the HEAD, the conditional replace and the plain PUT. The indexes below
  // depend on it, and a count of 4 also shows that nothing was sent twice.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].target, "/" + bucket_ + "/manifests/m1");
  EXPECT_EQ(requests[0].header("If-None-Match"), "*");
  EXPECT_EQ(requests[0].header("If-Match"), std::nullopt);
  EXPECT_EQ(requests[0].header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(requests[2].header("If-Match"), **etag);  // no quotes
  EXPECT_EQ(requests[2].header("If-None-Match"), std::nullopt);
  EXPECT_EQ(requests[3].header("If-Match"), std::nullopt);
  EXPECT_EQ(requests[3].header("If-None-Match"), std::nullopt);
  EXPECT_EQ(requests[1].header("Content-Type"), std::nullopt);  // HEAD
  for (const auto& request : requests) {
    EXPECT_TRUE(request.header("Authorization").has_value());
    EXPECT_TRUE(request.header("x-amz-date").has_value());
    EXPECT_TRUE(request.header("x-amz-content-sha256").has_value());
  }
}

TEST_F(ObjectRequestsOnMoto, HeadTrimsQuotesFromTheEtagAndGivesEmptyForNoneOrAnUnreadableOne) {
  const R2Store s = store();
  // Quotes are stripped as runs from each end, so doubled ones go too. The weak etag starts with
  // W, so only its last quote is removed and `W/"abc` is left. A tab is allowed, but the bytes C3
  // A9 lie above 0x7E and void the whole etag rather than being cut out.
  const struct {
    HttpHeaders headers;
    std::string etag;
  } cases[] = {
      {{{"ETag", "\"abc\""}}, "abc"},
      {{{"ETag", "\"\"abc\"\""}}, "abc"},
      {{{"ETag", "W/\"abc\""}}, "W/\"abc"},
      {{{"ETag", "bare\ttab"}}, "bare\ttab"},
      {{{"ETag", "\"caf\xC3\xA9\""}}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    proxy_->script(Fault::answer("HEAD", 200, c.headers));
    auto etag = head_object(s, "manifests/m0");
    ASSERT_TRUE(etag.ok()) << etag.error().display();
    // Present but empty: only a 404 gives nullopt, so an object with an unusable etag still counts
    // as existing.
    EXPECT_EQ(*etag, std::optional<std::string>(c.etag));
  }
  // An answer from the real server whose etag went missing on the way is present and empty, not absent.
  ASSERT_TRUE(put_object(s, "manifests/m0", bytes_of("x")).ok());
  proxy_->script(Fault::without_etag("HEAD"));
  auto etag = head_object(s, "manifests/m0");
  ASSERT_TRUE(etag.ok());
  EXPECT_EQ(*etag, std::optional<std::string>(""));
}

TEST_F(ObjectRequestsOnMoto, ABrokenOrStalledAnswerIsATransportFailure) {
  // A stall limit of 1 s against an answer held back for 60 s: the bound of 20 s below leaves room
  // for a slow machine and still tells the two apart.
  const R2Store s = store({.cancel = {}, .connect_timeout = 2000ms, .stall_timeout = 1s});
  ASSERT_TRUE(put_object(s, "content/x", bytes_of("whole")).ok());

  proxy_->script(Fault::drop("GET"));
  auto broken = get_object(s, "content/x");
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().kind(), SyncError::Store);
  EXPECT_FALSE(broken.error().detail().starts_with("HTTP ")) << broken.error().detail();

  proxy_->script(Fault::stall("GET", 60s));
  const auto start = std::chrono::steady_clock::now();
  auto stalled = get_object(s, "content/x");
  ASSERT_FALSE(stalled.ok());
  EXPECT_EQ(stalled.error().kind(), SyncError::Store);
  // The stall limit ended it, not the answer a minute later.
  EXPECT_TRUE(testing::took_less_than("a 1 s stall limit", std::chrono::steady_clock::now() - start, 20s));
}

// A server that drips its answer, a byte at a time but never slowly enough for the stall rule, is cut off at the
// request's deadline; one whose bytes keep the deadline's pace, however slow, is read to its end.
TEST_F(ObjectRequestsOnMoto, AnAnswerThatDripsEndsAtTheDeadlineAndOneThatKeepsPaceIsReadWhole) {
  // One byte every 25 ms is 40 bytes a second, far below 4096 but eight times the pace of 5. The
  // first answer would take 1000 times 25 ms, or 25 s, the second only 1 s.
  const struct {
    const char* what;
    std::uint64_t pace;  // bytes per second the deadline allows for
    std::size_t bytes;
    bool timed_out;
  } cases[] = {
      {"drips far below the pace", 4096, 1000, true},
      {"keeps the pace", 5, 40, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The stall limit of 30 s is longer than either answer takes in full, so it cannot be what
    // cuts one off. The floor of 1 s keeps the first case short.
    const R2Store s = store({.cancel = {},
                             .connect_timeout = 2000ms,
                             .stall_timeout = 30s,
                             .deadline_floor = 1s,
                             .deadline_bytes_per_second = c.pace,
                             .requests_in_flight = 1});
    proxy_->script(Fault::drip("GET", "/" + bucket_ + "/content/", c.bytes, 25ms));
    const auto start = std::chrono::steady_clock::now();
    auto answer = get_object(s, "content/x");
    const auto took = std::chrono::steady_clock::now() - start;
    if (c.timed_out) {
      ASSERT_FALSE(answer.ok());
      EXPECT_EQ(answer.error().kind(), SyncError::Store);
      EXPECT_TRUE(answer.error().display().starts_with("store: the request timed out after "))
          << answer.error().display();
      // The deadline ended it, not the answer's end 25 seconds on, nor the stall rule (which never fires).
      EXPECT_TRUE(testing::took_less_than("a dripping answer with a 1 s deadline", took, 15s));
    } else {
      ASSERT_TRUE(answer.ok()) << answer.error().display();
      EXPECT_EQ(answer->size(), c.bytes);
    }
  }
}

TEST_F(ObjectRequestsOnMoto, ABodyOverItsLimitIsNotReadOn) {
  const R2Store s = store();
  const std::size_t oversized = kMaxResponseBodyBytes + 1;
  proxy_->script(Fault::flood("", oversized));
  // The limit is shown in MiB by shifting it right by 20 bits: 67,108,864 gives 64. One byte
  // beyond it is enough to be refused.
  EXPECT_EQ(get_object(s, "manifests/m0").error(), SyncError::store("response body over 64 MiB: GET /manifests/m0"));
  // A content object may be as large as its file.
  proxy_->script(Fault::flood("", oversized));
  auto content = get_object(s, "content/big", kNoBodyLimit);
  ASSERT_TRUE(content) << content.error().display();
  EXPECT_EQ(content->size(), oversized);
  // An error answer's body is cut at the limit whatever the request allows; its status is the error.
  Fault refused = Fault::flood("", oversized);
  // `get_object` looks at the status before the flag for an oversized body, so the 503 is what the
  // caller learns.
  refused.status = 503;
  proxy_->script(refused);
  EXPECT_EQ(get_object(s, "content/big", kNoBodyLimit).error(), SyncError::store("HTTP 503: GET /content/big"));
}

TEST_F(ObjectRequestsOnMoto, UnsafeKeysAndEtagsAreRefusedBeforeAnyRequest) {
  const R2Store s = store();
  // Each key has an empty, `.` or `..` segment: `/abs` has an empty one at the start, `a//b` in
  // the middle and `trailing/` at the end.
  for (const std::string key : {"", "../other-bucket/x", "content/./x", "a//b", "/abs", "trailing/", ".."}) {
    const SyncError expected = SyncError::store("invalid object key \"" + key + "\"");
    EXPECT_EQ(get_object(s, key).error(), expected);
    EXPECT_EQ(put_object(s, key, bytes_of("x")).error(), expected);
    EXPECT_EQ(put_object_cas(s, key, bytes_of("x"), "").error(), expected);
    EXPECT_EQ(head_object(s, key).error(), expected);
    EXPECT_EQ(delete_object(s, key).error(), expected);
  }
  // The key is valid here, so the etag check is the one reached; the carriage return, 0x0D, is
  // below 0x20. The error text repeats the etag with its line break unescaped.
  EXPECT_EQ(put_object_cas(s, "manifests/m0", bytes_of("x"), "e\r\nX-Injected: 1").error(),
            SyncError::store("invalid etag \"e\r\nX-Injected: 1\""));
  // Checked once at the end for all calls above, as the proxy keeps the requests of the whole
  // test.
  EXPECT_TRUE(proxy_->requests().empty());
}

}  // namespace
}  // namespace vault_sync
