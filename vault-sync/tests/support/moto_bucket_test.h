#pragma once
// A test with a fresh bucket of its own on the moto server that CTest started, and a random master key: the
// common ground of the sync tests that talk to a real store. Header-only test support.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "crypto/random.h"
#include "crypto/secret_bytes.h"
#include "store/r2_store.h"
#include "support/s3_test_server.h"

namespace vault_sync::testing {

class MotoBucketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fill_random(key_.span());
    auto server = started_server("moto");
    ASSERT_TRUE(server) << server.error().display();
    server_ = *server;
    use_new_bucket("test");
  }

  // Makes a fresh bucket, whose name begins with `prefix`, the one `store()` serves.
  void use_new_bucket(std::string_view prefix) {
    auto bucket = create_bucket(server_, prefix);
    ASSERT_TRUE(bucket) << bucket.error().display();
    bucket_ = *bucket;
  }

  R2Store store() const { return store_on(server_, bucket_); }

  S3TestServer server_;
  std::string bucket_;
  MasterKey key_;
};

}  // namespace vault_sync::testing
