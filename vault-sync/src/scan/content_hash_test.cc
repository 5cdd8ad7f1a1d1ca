/*
 * Pins content_hash to the well-known SHA-256 digests of the empty input and "abc", with prefix
 * and lower-case digits.
 */
#include "scan/content_hash.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

TEST(ContentHash, IsPrefixedLowerCaseSha256) {
  EXPECT_EQ(content_hash(""), "sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(content_hash("abc"), "sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace vault_sync
