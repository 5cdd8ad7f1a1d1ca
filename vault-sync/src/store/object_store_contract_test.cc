// The object store contract, run against every real server CTest starts (moto and Ceph radosgw). Each test works in
// a bucket of its own, so the tests may run in parallel.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "store/listing.h"
#include "store/object_requests.h"
#include "support/s3_test_server.h"

namespace vault_sync {
namespace {

using testing::S3TestServer;

// The result holds just the characters of the text, with no terminator: bytes_of("333") has size
// 3, which the listing test counts on.
ObjectBytes bytes_of(std::string_view text) { return ObjectBytes(text.begin(), text.end()); }

// The parameter is the name of the server a test runs against. SetUp finds that server and makes
// the bucket; store() then hands out handles on it.
class StoreContract : public ::testing::TestWithParam<std::string> {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so a body can rely on server_ and
  // bucket_ being set.
  void SetUp() override {
    auto server = testing::started_server(GetParam());
    ASSERT_TRUE(server.ok()) << server.error().display();
    server_ = *server;
    auto bucket = testing::create_bucket(server_, ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(bucket.ok()) << bucket.error().display();
    // The name create_bucket returns is the one to use, not the test name that was passed in.
    bucket_ = *bucket;
  }

  // Each call builds a new handle on the same bucket, so one test can act as several independent
  // clients.
  R2Store store() const { return testing::store_on(server_, bucket_); }

  S3TestServer server_;
  std::string bucket_;
};

TEST_P(StoreContract, PutGetHeadDeleteRoundTrip) {
  const R2Store s = store();
  const std::string key = "content/sha256:" + std::string(64, 'a');
  const ObjectBytes body = bytes_of("encrypted \x00\xFF bytes");
  ASSERT_TRUE(put_object(s, key, body).ok());

  auto got = get_object(s, key);
  ASSERT_TRUE(got.ok()) << got.error().display();
  EXPECT_EQ(*got, body);

  // The answer has two layers: the Result says whether the request worked, the optional inside it
  // whether the object exists. Both must be checked before **etag is read.
  auto etag = head_object(s, key);
  ASSERT_TRUE(etag.ok()) << etag.error().display();
  ASSERT_TRUE(etag->has_value());
  EXPECT_EQ((*etag)->size(), 32u) << **etag;  // the body's MD5 on both servers, without quotes
  EXPECT_EQ((*etag)->find('"'), std::string::npos);
  // Its age by the server's own clock: just written (both times in whole seconds).
  auto head = head_object_with_age(s, key);
  ASSERT_TRUE(head.ok()) << head.error().display();
  ASSERT_TRUE(head->has_value());
  EXPECT_EQ((*head)->etag, **etag);
  ASSERT_TRUE((*head)->age.has_value());
  EXPECT_GE(*(*head)->age, std::chrono::seconds(-1));
  EXPECT_LT(*(*head)->age, std::chrono::seconds(60));

  ASSERT_TRUE(delete_object(s, key).ok());
  // Absence is a successful answer with an empty optional, and both forms of HEAD must agree on
  // it.
  auto gone = head_object(s, key);
  ASSERT_TRUE(gone.ok());
  EXPECT_FALSE(gone->has_value());
  auto gone_head = head_object_with_age(s, key);
  ASSERT_TRUE(gone_head.ok());
  EXPECT_FALSE(gone_head->has_value());
}

// The same missing key gives three different answers: GET fails with an error that names the key,
// HEAD succeeds with nothing, and DELETE succeeds, so a deletion can be repeated without harm.
TEST_P(StoreContract, AMissingObjectIsNotFoundAbsentAndAlreadyDeleted) {
  const R2Store s = store();
  const std::string key = "manifests/m3";
  auto got = get_object(s, key);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), SyncError::not_found(key));
  auto etag = head_object(s, key);
  ASSERT_TRUE(etag.ok()) << etag.error().display();
  EXPECT_FALSE(etag->has_value());
  EXPECT_TRUE(delete_object(s, key).ok());
}

TEST_P(StoreContract, KeysOutsideTheUnreservedSetRoundTripAndListVerbatim) {
  const R2Store s = store();
  // Each key breaks if a step encodes or decodes it wrongly. The literal "%41" would turn into "A"
  // if it were decoded once too often, a "+" could be read as a space, and the accented and
  // Japanese letters take several bytes each.
  const std::vector<std::string> keys = {
      "content/sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
      "notes/a b.md",
      "notes/\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.md",
      "p/!$'()*+,;=@~%41-_.txt",
      "a+b=c",
  };
  for (const auto& key : keys) {
    const ObjectBytes body = bytes_of("body of " + key);  // distinct bodies, distinct etags
    auto put = put_object(s, key, body);
    ASSERT_TRUE(put.ok()) << key << ": " << put.error().display();
    auto got = get_object(s, key);
    ASSERT_TRUE(got.ok()) << key << ": " << got.error().display();
    EXPECT_EQ(*got, body) << key;
  }
  auto listed = list_objects(s);
  ASSERT_TRUE(listed.ok()) << listed.error().display();
  std::set<std::string> names;
  for (const auto& object : *listed) names.insert(object.key);
  // Keys are taken as written between the tags, without decoding entities; radosgw writes the apostrophe as one.
  std::set<std::string> expected(keys.begin(), keys.end());
  // Only the listing differs on radosgw; the loop above has already read the same key back under
  // its plain name.
  if (GetParam() == "radosgw") {
    expected.erase("p/!$'()*+,;=@~%41-_.txt");
    expected.insert("p/!$&apos;()*+,;=@~%41-_.txt");
  }
  EXPECT_EQ(names, expected);
}

// An empty body must come back as a successful, empty result and not as a missing object.
TEST_P(StoreContract, AnEmptyBodyIsAnObjectToo) {
  const R2Store s = store();
  ASSERT_TRUE(put_object(s, "empty", {}).ok());
  auto got = get_object(s, "empty");
  ASSERT_TRUE(got.ok()) << got.error().display();
  EXPECT_TRUE(got->empty());
}

TEST_P(StoreContract, ALargeObjectRoundTripsWhole) {
  const R2Store s = store();
  ObjectBytes body(3 << 20);
  // The first term alone repeats every 256 bytes, so the second adds one for each 8192-byte block:
  // byte 0 is 0 and byte 8192 is 1. Neighbouring blocks therefore differ, and a block that was
  // lost or swapped with the next one shows up in the comparison.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 131 + (i >> 13));
  auto put = put_object(s, "content/large", body);
  ASSERT_TRUE(put.ok()) << put.error().display();
  auto got = get_object(s, "content/large");
  ASSERT_TRUE(got.ok()) << got.error().display();
  EXPECT_TRUE(*got == body);
}

TEST_P(StoreContract, CompareAndSwapWritesOnlyOverTheExpectedVersion) {
  const R2Store s = store();
  const std::string key = "manifests/m0";
  // An empty expected etag means "create only if absent". A lost race is not an error: the Result
  // is ok and the optional inside it is empty, while a win carries the new etag.
  auto created = put_object_cas(s, key, bytes_of("v1"), "");
  ASSERT_TRUE(created.ok()) << created.error().display();
  EXPECT_TRUE(created->has_value());
  auto again = put_object_cas(s, key, bytes_of("v1 again"), "");
  ASSERT_TRUE(again.ok()) << again.error().display();
  EXPECT_FALSE(again->has_value()) << "If-None-Match: * must lose against an existing object";

  auto v1 = head_object(s, key);
  ASSERT_TRUE(v1.ok() && v1->has_value());
  auto written = put_object_cas(s, key, bytes_of("v2"), **v1);
  ASSERT_TRUE(written.ok()) << written.error().display();
  ASSERT_TRUE(written->has_value());
  // The answer names the version it wrote, as a later HEAD does.
  auto v2 = head_object(s, key);
  ASSERT_TRUE(v2.ok() && v2->has_value());
  // Because the two agree, a writer can use the returned etag as the expected version of its next
  // write without another HEAD.
  EXPECT_EQ(**written, **v2);
  // The etag is the MD5 of the body, so this holds only because "v1" and "v2" differ; writing the
  // same bytes again would give the same etag.
  EXPECT_NE(**written, **v1);
  // The etag of v1 stopped being current when v2 was written, so this write must lose and leave
  // the body at v2.
  auto stale = put_object_cas(s, key, bytes_of("v3 from a stale reader"), **v1);
  ASSERT_TRUE(stale.ok()) << stale.error().display();
  EXPECT_FALSE(stale->has_value());
  auto got = get_object(s, key);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, bytes_of("v2"));
}

TEST_P(StoreContract, OfTwoWritersThatReadTheSameVersionTheSecondLoses) {
  // Two handles stand for two clients. The steps run one after the other in a single thread, with
  // both reads before either write, so the outcome does not depend on timing.
  const R2Store a = store();
  const R2Store b = store();
  const std::string key = "manifests/m5";
  ASSERT_TRUE(put_object(a, key, bytes_of("base")).ok());
  auto seen_by_a = head_object(a, key);
  auto seen_by_b = head_object(b, key);
  ASSERT_TRUE(seen_by_a.ok() && seen_by_a->has_value() && seen_by_b.ok() && seen_by_b->has_value());
  ASSERT_EQ(**seen_by_a, **seen_by_b);

  auto b_commits = put_object_cas(b, key, bytes_of("b's manifest"), **seen_by_b);
  ASSERT_TRUE(b_commits.ok()) << b_commits.error().display();
  EXPECT_TRUE(b_commits->has_value());
  auto a_commits = put_object_cas(a, key, bytes_of("a's manifest"), **seen_by_a);
  ASSERT_TRUE(a_commits.ok()) << a_commits.error().display();
  EXPECT_FALSE(a_commits->has_value());
  auto got = get_object(a, key);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, bytes_of("b's manifest"));
}

TEST_P(StoreContract, ListingAnEmptyBucketGivesNothing) {
  // An empty bucket is a success with no entries, unlike a missing bucket, whose listing fails.
  auto listed = list_objects(store());
  ASSERT_TRUE(listed.ok()) << listed.error().display();
  EXPECT_TRUE(listed->empty());
}

TEST_P(StoreContract, ListingCarriesEtagsSizesAndAges) {
  const R2Store s = store();
  ASSERT_TRUE(put_object(s, "a/one", bytes_of("1")).ok());
  ASSERT_TRUE(put_object(s, "b/three", bytes_of("333")).ok());
  auto listed = list_objects(s);
  ASSERT_TRUE(listed.ok()) << listed.error().display();
  ASSERT_EQ(listed->size(), 2u);
  for (const auto& object : *listed) {
    auto etag = head_object(s, object.key);
    ASSERT_TRUE(etag.ok() && etag->has_value());
    // The listing's etag text is taken as written: radosgw writes the quotes as "&quot;", which stays.
    EXPECT_TRUE(object.etag == **etag || object.etag == "&quot;" + **etag + "&quot;") << object.etag;
    // Just written, by the server's own clock; its Date has whole seconds, its LastModified may have a fraction.
    ASSERT_TRUE(object.age.has_value()) << object.key;
    // The lower bound is below zero because of rounding: a LastModified of 12.7 s against a Date
    // of 12 s gives an age of -0.7 s.
    EXPECT_GE(*object.age, std::chrono::seconds(-1)) << object.key;
    EXPECT_LT(*object.age, std::chrono::seconds(60)) << object.key;
  }
  // The indexes rely on the listing being in key order. The etag and age are copied from the entry
  // itself, so only key and size are compared here; the loop above has checked the other two.
  EXPECT_EQ((*listed)[0], (ListedObject{"a/one", (*listed)[0].etag, 1, (*listed)[0].age}));
  EXPECT_EQ((*listed)[1], (ListedObject{"b/three", (*listed)[1].etag, 3, (*listed)[1].age}));
}

TEST_P(StoreContract, ListingFollowsContinuationPastOnePage) {
  // One page holds 1000 keys when no page size is asked for, and at most 1000 under a prefix.
  constexpr int kObjects = 1003;
  const R2Store s = store();
  // These two keys lie outside "content/", so the listing under that prefix has something to leave
  // out.
  for (const std::string key : {"manifests/m0", "notes/a.md"}) ASSERT_TRUE(put_object(s, key, bytes_of(key)).ok());
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int w = 0; w < 8; ++w) {
    // The writer's number is captured by value, since the loop changes w while the threads run.
    // Failures are counted instead of asserted, because an ASSERT inside the lambda would only
    // leave the lambda.
    writers.emplace_back([&, w] {
      // Writer w takes w, w + 8, w + 16 and so on, so no two threads write the same key: writers 0
      // to 2 put 126 objects each and the other five 125, 1003 in all.
      for (int i = w; i < kObjects; i += 8) {
        // Starting at 100000 keeps every number at six digits, so the text order of the keys is
        // also their numeric order.
        const std::string key = "content/sha256:" + std::to_string(100000 + i);
        if (!put_object(s, key, bytes_of(key)).ok()) ++failures;
      }
    });
  }
  for (auto& writer : writers) writer.join();
  ASSERT_EQ(failures.load(), 0);

  auto listed = list_objects(s);
  ASSERT_TRUE(listed.ok()) << listed.error().display();
  ASSERT_EQ(listed->size(), static_cast<std::size_t>(kObjects + 2));
  // The count alone could hide one key listed twice and another skipped at a page boundary; the
  // set shows that all 1005 are different.
  std::set<std::string> distinct;
  for (const auto& object : *listed) distinct.insert(object.key);
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kObjects + 2));
  EXPECT_TRUE(std::is_sorted(listed->begin(), listed->end(),
                             [](const ListedObject& x, const ListedObject& y) { return x.key < y.key; }));

  std::vector<std::string> under;
  std::size_t pages = 0, largest = 0;
  // The callback gets one page at a time and returns whether to go on. The final result is true
  // when the listing reached its end and false when the callback stopped it.
  auto complete = list_keys_under(s, "content/", [&](std::vector<std::string> keys) {
    ++pages;
    largest = std::max(largest, keys.size());
    under.insert(under.end(), keys.begin(), keys.end());
    return true;
  });
  ASSERT_TRUE(complete.ok()) << complete.error().display();
  EXPECT_TRUE(*complete);
  // 1003 keys at no more than 1000 a page need at least two pages; a server may also send smaller
  // ones.
  EXPECT_GE(pages, 2u);
  EXPECT_LE(largest, kListPageKeys);
  // The set is already sorted, so removing the keys outside the prefix leaves the exact sequence
  // the pages must add up to.
  std::vector<std::string> expected(distinct.begin(), distinct.end());
  std::erase_if(expected, [](const std::string& key) { return !key.starts_with("content/"); });
  EXPECT_EQ(under, expected) << "every key under the prefix, once, in sorted order";

  // Stopped after its first page, the listing sends nothing more.
  pages = 0;
  // The first call raises pages to 1, and 1 < 1 is false, so the listing stops there; a second
  // call would leave pages at 2.
  auto stopped = list_keys_under(s, "content/", [&](std::vector<std::string>) { return ++pages < 1; });
  ASSERT_TRUE(stopped.ok()) << stopped.error().display();
  EXPECT_FALSE(*stopped);
  EXPECT_EQ(pages, 1u);
}

// A bucket that does not exist is never taken for an empty one: its listing, the reads of its objects and their
// deletions fail with the store's 404 instead of passing for objects that are absent or already gone. Only HEAD,
// whose answer has no body to tell the two apart, reads as absent.
TEST_P(StoreContract, AMissingBucketFailsTheListingAndEveryReadOrDeletion) {
  const R2Store s = testing::store_on(server_, bucket_ + "-missing");
  auto listed = list_objects(s);
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error(), SyncError::store("HTTP 404: LIST"));

  auto got = get_object(s, "manifests/m0");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), SyncError::store("HTTP 404: GET /manifests/m0"));
  // The sink accepts whatever it is given, so the failure expected below comes from the store's
  // answer and not from the callback.
  auto streamed = get_object_into(s, "content/sha256:" + std::string(64, 'b'), [](std::span<const std::uint8_t>) {
    return Result<void>();
  });
  ASSERT_FALSE(streamed.ok());
  EXPECT_EQ(streamed.error(), SyncError::store("HTTP 404: GET /content/sha256:" + std::string(64, 'b')));
  auto deleted = delete_object(s, "manifests/m0");
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error(), SyncError::store("HTTP 404: DELETE /manifests/m0"));
  auto etag = head_object(s, "manifests/m0");
  ASSERT_TRUE(etag.ok()) << etag.error().display();
  EXPECT_FALSE(etag->has_value());
}

// Each test runs once per server, with the server's name as its suffix. GoogleTest allows only
// letters, digits and underscores there, so a name with a dash would need converting. The spelling
// "radosgw" is also compared in the key test above.
INSTANTIATE_TEST_SUITE_P(Servers, StoreContract, ::testing::Values("moto", "radosgw"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vault_sync
