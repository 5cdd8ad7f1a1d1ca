/*
 * Checks sha256 against fixed digests, decoding each expected hexadecimal text to bytes before the
 * comparison and printing the input beside a mismatch.
 */
#include "crypto/sha256.h"

#include <gtest/gtest.h>

#include "crypto/testdata/fixtures.h"

namespace vault_sync {
namespace {

TEST(Sha256, KnownDigests) {
  const struct {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
  };
  for (const auto& c : cases) {
    const auto digest = sha256(testdata::bytes_of(c.input));
    // Copied into a vector to match what from_hex returns.
    EXPECT_EQ(std::vector(digest.begin(), digest.end()), testdata::from_hex(c.digest)) << c.input;
  }
}

}  // namespace
}  // namespace vault_sync
