/*
 * Compares whole URIs for paths with shell characters, UTF-8 bytes and control characters, and
 * expects nullopt for paths that are not absolute or contain a NUL.
 */
#include "services/file_uri.h"

#include <gtest/gtest.h>

namespace velmora::services {
namespace {

TEST(FileUriForPath, KeepsEveryCharacterOfThePathInOneUri) {
  struct Case {
    // A std::string rather than a C string, so the last case can carry its NUL: the explicit
    // length 4 keeps the "b" after it.
    std::string path;
    std::optional<std::string> uri;
  };
  const Case cases[] = {
      {"/home/u/My Vault", "file:///home/u/My%20Vault"},
      {"/home/u/a&b;c|d", "file:///home/u/a%26b%3Bc%7Cd"},
      {"/home/u/\"quoted\" 'single'", "file:///home/u/%22quoted%22%20%27single%27"},
      {"/-rf", "file:///-rf"},
      {"/home/u/-n file.md", "file:///home/u/-n%20file.md"},
      {"/x/100%#frag?q=1", "file:///x/100%25%23frag%3Fq%3D1"},
      {"/x/$(rm -rf ~)`id`", "file:///x/%24%28rm%20-rf%20~%29%60id%60"},
      {"/x/caf\xC3\xA9", "file:///x/caf%C3%A9"},
      {"/x/line\nbreak", "file:///x/line%0Abreak"},
      {"relative/path", std::nullopt},
      {"-rf", std::nullopt},
      {"", std::nullopt},
      {std::string("/a\0b", 4), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(file_uri_for_path(c.path), c.uri) << c.path;
}

}  // namespace
}  // namespace velmora::services
