/*
 * Writes manifest shards and content objects straight into a bucket, and reads back a listing of
 * it, without running a sync pass.
 */
#include "support/raw_bucket.h"

#include <gtest/gtest.h>

#include "crypto/blob.h"
#include "manifest/remote_manifest.h"
#include "store/object_requests.h"

namespace vault_sync::testing {

// Stops at the first error and leaves the objects already written in place.
Result<void> put_raw_manifest(const R2Store& store, const Manifest& manifest, MasterKeyView key,
                              const std::map<std::string, std::string>& contents) {
  for (unsigned n = 0; n < kManifestShardCount; ++n) {
    auto body = encode_manifest_shard(manifest, n, key);
    if (!body) return std::move(body).error();
    if (auto put = put_object(store, manifest_shard_key(n), *body); !put) return put;
  }
  for (const auto& [hash, text] : contents) {
    auto sealed = encrypt_blob(key, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!sealed) return std::move(sealed).error();
    // The key comes from the caller's hash, which is not compared with the text, so a test can
    // store mismatched content.
    if (auto put = put_object(store, "content/" + hash, *sealed); !put) return put;
  }
  return {};
}

std::map<std::string, std::string> bucket_objects(const R2Store& store) {
  std::map<std::string, std::string> objects;
  auto listed = list_objects(store);
  // A failed listing fails the test but still returns, with an empty map.
  EXPECT_TRUE(listed) << listed.error().display();
  if (listed)
    for (const ListedObject& object : *listed) objects[object.key] = object.etag;
  return objects;
}

}  // namespace vault_sync::testing
