/*
 * Runs each name check over a table of texts and compares its verdict with the expected one;
 * EXPECT_EQ lets the rows after a wrong verdict still run.
 */
#include "store/store_names.h"

#include <gtest/gtest.h>

#include <string>

namespace vault_sync {
namespace {

// The length limit is tried on both sides: 63 letters pass, 64 fail. The rows with ".", "/", "@"
// and ":" hold characters that would end or change the host of a URL built from the text.
TEST(StoreNames, AccountIdIsOneDnsLabel) {
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {"0123456789abcdef0123456789abcdef", true}, {"Acct-1", true},         {std::string(63, 'a'), true},
      {"", false},                               {std::string(64, 'a'), false}, {"-acct", false},
      {"acct-", false},                          {"evil.example.com/", false},  {"acct.other", false},
      {"a b", false},                            {"acct@host", false},          {"acct:443", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_dns_label(c.text), c.ok) << c.text;
}

TEST(StoreNames, BucketIsAValidBucketName) {
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {"velmora-test", true}, {"a.b-c", true},       {"abc", true},          {std::string(63, 'b'), true},
      {"ab", false},          {std::string(64, 'b'), false},                 {"Upper", false},
      {"-abc", false},        {"abc.", false},       {"a..b", false},        {"a.-b", false},
      {"192.168.5.4", false}, {"bkt/../other", false}, {"bkt?x=1", false},   {"bkt#", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_bucket_name(c.text), c.ok) << c.text;
}

// "/x", "a//b" and "x/" put the empty segment first, in the middle and last. "..." and ".hidden"
// pass because only the exact segments "." and ".." are refused.
TEST(StoreNames, ObjectKeysHaveNoEmptyOrDotSegments) {
  const struct {
    std::string key;
    bool ok;
  } cases[] = {
      {"content/sha256:ab", true}, {"manifests/m0", true}, {"a b/\xC3\xA9+x", true}, {"...", true},
      {".hidden/x", true},         {"", false},            {"/x", false},           {"x/", false},
      {"a//b", false},             {".", false},           {"..", false},           {"a/./b", false},
      {"../other-bucket/x", false}, {"a/..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_safe_object_key(c.key), c.ok) << c.key;
}

}  // namespace
}  // namespace vault_sync
