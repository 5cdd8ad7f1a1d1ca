/*
 * Checks which host a store takes from its account id and the environment, and that bad settings
 * or a cancelled signal stop a request with an error. The fixture runs a loopback server that
 * counts the GETs it answers and points the test endpoint variable at it. A test that needs
 * another value must set it before building its store, because the constructor is where the
 * variable is read.
 */
#include "store/r2_store.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "store/listing.h"
#include "store/object_requests.h"
#include "support/loopback_http_server.h"

namespace vault_sync {
namespace {

class R2StoreSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.routes().Get(".*", [this](const httplib::Request&, httplib::Response&) { ++requests_; });
    server_.start();
    setenv(kTestEndpointVariable, server_.endpoint().c_str(), 1);
  }
  // The variable belongs to the whole process, so a value left behind would redirect the stores of
  // later tests.
  void TearDown() override { unsetenv(kTestEndpointVariable); }

  testing::LoopbackHttpServer server_;
  std::atomic<int> requests_{0};
};

TEST_F(R2StoreSettings, TheProviderHostIsTheAccountIdFollowedByTheSuffix) {
  unsetenv(kTestEndpointVariable);
  const R2Store store("0123abcd", "bkt", "AK", "SK");
  EXPECT_EQ(store.endpoint_host(), "0123abcd.r2.cloudflarestorage.com");
  EXPECT_EQ(store.url_base(), "https://0123abcd.r2.cloudflarestorage.com");
  EXPECT_FALSE(store.uses_test_endpoint());
  EXPECT_FALSE(store.settings_error().has_value());
}

TEST_F(R2StoreSettings, TheTestEndpointIsSignedWithItsPort) {
  const R2Store store("acct", "bkt", "AK", "SK");
  EXPECT_EQ(store.endpoint_host(), server_.host());
  EXPECT_EQ(store.url_base(), server_.endpoint());
  EXPECT_TRUE(store.uses_test_endpoint());
}

TEST_F(R2StoreSettings, BadSettingsFailEveryRequestBeforeItIsSent) {
  // The last three endpoints fail for different reasons: a host that is not loopback, the port
  // text "1/path", which is longer than five characters, and a scheme that is neither http nor
  // https.
  const struct {
    std::string account, bucket, endpoint;
    SyncError error;
  } cases[] = {
      {"evil.example.com/x?", "bkt", server_.endpoint(), SyncError::store("invalid account id \"evil.example.com/x?\"")},
      {"acct", "bkt/../other", server_.endpoint(), SyncError::store("invalid bucket name \"bkt/../other\"")},
      {"acct", "Bucket", server_.endpoint(), SyncError::store("invalid bucket name \"Bucket\"")},
      {"acct", "bkt", "http://example.com:80", SyncError::store("invalid test endpoint \"http://example.com:80\"")},
      {"acct", "bkt", "http://127.0.0.1:1/path", SyncError::store("invalid test endpoint \"http://127.0.0.1:1/path\"")},
      {"acct", "bkt", "ftp://127.0.0.1:21", SyncError::store("invalid test endpoint \"ftp://127.0.0.1:21\"")},
  };
  for (const auto& c : cases) {
    setenv(kTestEndpointVariable, c.endpoint.c_str(), 1);
    const R2Store store(c.account, c.bucket, "AK", "SK");
    EXPECT_EQ(store.settings_error(), c.error);
    EXPECT_EQ(get_object(store, "k").error(), c.error);
    EXPECT_EQ(head_object(store, "k").error(), c.error);
    EXPECT_EQ(delete_object(store, "k").error(), c.error);
    EXPECT_EQ(put_object(store, "k", {}).error(), c.error);
    EXPECT_EQ(put_object_cas(store, "k", {}, "").error(), c.error);
    EXPECT_EQ(list_objects(store).error(), c.error);
  }
  // The first three cases point at the counting server, so a GET sent despite the bad setting
  // would show up here.
  EXPECT_EQ(requests_.load(), 0);
}

TEST_F(R2StoreSettings, ACancelledStoreSendsNothing) {
  StoreOptions options;
  // Cancelled before the constructor takes the options, so the store never exists in an
  // uncancelled state.
  options.cancel.cancel();
  const R2Store store("acct", "bkt", "AK", "SK", options);
  auto got = get_object(store, "k");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().kind(), SyncError::Store);
  EXPECT_EQ(requests_.load(), 0);
}

}  // namespace
}  // namespace vault_sync
