// Signatures as a server that checks them sees them: radosgw verifies every request's signature and payload hash.

#include "store/signed_request.h"

#include <gtest/gtest.h>

#include "store/listing.h"
#include "store/object_requests.h"
#include "store/sigv4.h"
#include "support/s3_test_server.h"

namespace vault_sync {
namespace {

// SetUp runs before each test, and a failed ASSERT in it makes googletest skip the test body, so
// the tests can rely on a running server and an existing bucket.
class SignaturesOnRadosgw : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = testing::started_server("radosgw");
    ASSERT_TRUE(server.ok()) << server.error().display();
    server_ = *server;
    auto bucket = testing::create_bucket(server_, "signatures");
    ASSERT_TRUE(bucket.ok()) << bucket.error().display();
    bucket_ = *bucket;
  }
  testing::S3TestServer server_;
  std::string bucket_;
};

// The keys hold a colon, which `canonical_uri` encodes as %3A. A path signed in one form and sent
// in another would be refused here.
TEST_F(SignaturesOnRadosgw, EveryRequestKindIsAcceptedWithTheRightSecret) {
  const R2Store store = testing::store_on(server_, bucket_);
  const ObjectBytes body = {'x', 'y'};
  EXPECT_TRUE(put_object(store, "k/sha256:1", body).ok());
  EXPECT_TRUE(put_object_cas(store, "k/sha256:2", body, "").ok());
  EXPECT_TRUE(get_object(store, "k/sha256:1").ok());
  EXPECT_TRUE(head_object(store, "k/sha256:1").ok());
  EXPECT_TRUE(list_objects(store).ok());
  // Deleting comes last because the get and the head above need the object to exist.
  EXPECT_TRUE(delete_object(store, "k/sha256:1").ok());
}

// The object is first written with the right secret, so a refusal below can't come from a missing
// object. The second store differs just by one character added to the secret.
TEST_F(SignaturesOnRadosgw, AWrongSecretIsRefusedForEveryRequestKind) {
  const R2Store good = testing::store_on(server_, bucket_);
  ASSERT_TRUE(put_object(good, "manifests/m1", ObjectBytes{'a'}).ok());
  const R2Store bad = testing::store_on(server_, bucket_, server_.secret_key + "x");
  const ObjectBytes body = {'b'};
  // The expected errors carry the status, the request kind and the key without its bucket. The
  // conditional put is told apart as PUT-CAS, and the listing names no key.
  EXPECT_EQ(get_object(bad, "manifests/m1").error(), SyncError::store("HTTP 403: GET /manifests/m1"));
  EXPECT_EQ(put_object(bad, "manifests/m1", body).error(), SyncError::store("HTTP 403: PUT /manifests/m1"));
  EXPECT_EQ(put_object_cas(bad, "manifests/m1", body, "").error(),
            SyncError::store("HTTP 403: PUT-CAS /manifests/m1"));
  EXPECT_EQ(head_object(bad, "manifests/m1").error(), SyncError::store("HTTP 403: HEAD /manifests/m1"));
  EXPECT_EQ(delete_object(bad, "manifests/m1").error(), SyncError::store("HTTP 403: DELETE /manifests/m1"));
  EXPECT_EQ(list_objects(bad).error(), SyncError::store("HTTP 403: LIST"));
}

// Signs and sends by hand, because `send_signed` hashes the very body it sends and so can't
// produce a mismatch.
TEST_F(SignaturesOnRadosgw, ABodyThatDoesNotMatchItsSignedHashIsRefused) {
  const R2Store store = testing::store_on(server_, bucket_);
  const auto t = amz_timestamps();
  const std::string uri = canonical_uri("/" + bucket_ + "/tampered");
  // This hash goes into both the signature and the x-amz-content-sha256 header, so the signature
  // itself is consistent. The server can notice the difference just by hashing the body it
  // received.
  const std::string claimed_hash = sha256_hex(std::string_view("the body that was signed"));
  const std::string authorization = sign_request({.host = store.endpoint_host(),
                                                  .access_key_id = server_.access_key,
                                                  .secret_key = server_.secret_key,
                                                  .method = "PUT",
                                                  .canonical_uri = uri,
                                                  .canonical_query = "",
                                                  .payload_hash = claimed_hash,
                                                  .amz_date = t.amz_date,
                                                  .date_stamp = t.date_stamp,
                                                  .content_type = kObjectContentType});
  // The request holds a span over this string, so the string must outlive the send.
  const std::string sent = "a different body";
  HttpRequest request{"PUT",
                      store.url_base() + uri,
                      {{"Authorization", authorization},
                       {"x-amz-date", t.amz_date},
                       {"x-amz-content-sha256", claimed_hash},
                       {"Content-Type", std::string(kObjectContentType)}},
                      std::span(reinterpret_cast<const std::uint8_t*>(sent.data()), sent.size())};
  auto response = store.client().send(request, store.cancel_signal());
  ASSERT_TRUE(response.ok()) << response.error().display();
  // The status differs from the 403 that a wrong secret gets above.
  EXPECT_EQ(response->status, 400);
  // Looking up an absent key succeeds with an empty optional, so both levels are checked: the head
  // request worked, and the refused put left no object behind.
  auto head = head_object(store, "tampered");
  ASSERT_TRUE(head.ok());
  EXPECT_FALSE(head->has_value());
}

}  // namespace
}  // namespace vault_sync
