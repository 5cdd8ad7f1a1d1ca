#include "config/content_policy.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ContentPolicy, AddsScriptHashesToScriptSrc) {
  const std::vector<std::string> global = {"'sha256-a='", "'sha256-b='"};
  const struct {
    const char* configured;
    std::vector<std::string> document;
    const char* expected;
  } cases[] = {
      {"default-src 'self'; script-src 'self'", {}, "default-src 'self'; script-src 'self' 'sha256-a=' 'sha256-b='"},
      // 'self' is added when script-src lacks it, and script-src itself when there is none.
      {"default-src 'self'; script-src https://cdn.example", {},
       "default-src 'self'; script-src https://cdn.example 'self' 'sha256-a=' 'sha256-b='"},
      {"default-src 'self'", {}, "default-src 'self'; script-src 'self' 'sha256-a=' 'sha256-b='"},
      // Document hashes follow the global ones; a source already present is not repeated.
      {"script-src 'self' 'sha256-b='", {"'sha256-d='"}, "script-src 'self' 'sha256-b=' 'sha256-a=' 'sha256-d='"},
      // Other directives, style-src included, stay as they are; spacing and empty directives are normalised.
      {"  default-src 'self' ;; style-src 'self' 'unsafe-inline';script-src 'self'  ", {},
       "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' 'sha256-a=' 'sha256-b='"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(build_content_policy(c.configured, global, c.document), c.expected) << c.configured;
  }
}

TEST(ContentPolicy, HoldsExactlyOneSelfAndOneHashPerScript) {
  std::vector<std::string> hashes;
  for (int i = 0; i < 33; ++i) hashes.push_back("'sha256-" + std::to_string(i) + "='");
  const auto policy = build_content_policy("default-src 'self'; script-src 'self'", hashes, {});
  const auto script_src = policy.substr(policy.find("script-src"));
  std::size_t selfs = 0;
  for (auto at = script_src.find("'self'"); at != std::string::npos; at = script_src.find("'self'", at + 1)) ++selfs;
  EXPECT_EQ(selfs, 1u);
  for (const auto& hash : hashes) EXPECT_NE(script_src.find(hash), std::string::npos) << hash;
}

}  // namespace
}  // namespace velmora
