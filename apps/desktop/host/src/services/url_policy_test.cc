/*
 * Runs a table of addresses through allowed_open_url, pairing each with the exact text it should
 * return or with nullopt.
 */
#include "services/url_policy.h"

#include <gtest/gtest.h>

namespace velmora::services {
namespace {

TEST(AllowedOpenUrl, AdmitsWebMailAndTelephoneAddressesOnly) {
  struct Case {
    std::string url;
    std::optional<std::string> opened;
  };
  const Case cases[] = {
      {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
      {"http://example.com", "http://example.com"},
      {"HTTPS://Example.com/", "HTTPS://Example.com/"},
      {"HtTp://example.com", "HtTp://example.com"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"MAILTO:someone@example.com", "MAILTO:someone@example.com"},
      {"tel:+15551234", "tel:+15551234"},
      {"  https://example.com\n", "https://example.com"},
      {"https://user@example.com:8443/x", "https://user@example.com:8443/x"},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"data:text/html,hi", std::nullopt},
      {"ftp://example.com", std::nullopt},
      {"velmora://localhost/index.html", std::nullopt},
      {"/usr/bin/xterm", std::nullopt},
      {"-https://example.com", std::nullopt},
      {"https:example.com", std::nullopt},
      {"https://", std::nullopt},
      {"https:///path", std::nullopt},
      {"https://:80/x", std::nullopt},
      {"https://exa mple.com", std::nullopt},
      {"https://example.com/\x01x", std::nullopt},
      {"http\x01s://example.com", std::nullopt},
      {"httpsx://example.com", std::nullopt},
      {"", std::nullopt},
      {"mailto", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(allowed_open_url(c.url), c.opened) << c.url;
}

}  // namespace
}  // namespace velmora::services
