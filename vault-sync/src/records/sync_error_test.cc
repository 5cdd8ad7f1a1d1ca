/*
 * Pins the exact display texts of SyncError, since callers search them, and the test for a missing
 * file. Each case builds an error through a factory function and compares what comes out.
 */
#include "records/sync_error.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

TEST(SyncError, DisplayTextsCarryTheKindsPrefix) {
  const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
  const struct {
    SyncError error;
    std::string text;
  } cases[] = {
      {SyncError::store("HTTP 403: PUT /content/x"), "store: HTTP 403: PUT /content/x"},
      {SyncError::not_found("manifests/m3"), "not found: manifests/m3"},
      {SyncError::crypto("decryption failed — wrong passphrase?"), "crypto: decryption failed — wrong passphrase?"},
      {SyncError::manifest("bad entry"), "manifest: bad entry"},
      {SyncError::io(missing, "gone (path: /v/a.md)"), "io: gone (path: /v/a.md)"},
      {SyncError::json("missing field `path` at line 1 column 2"), "json: missing field `path` at line 1 column 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

TEST(SyncError, ConcurrentModificationIsOneFixedText) {
  const std::string text = SyncError::concurrent_modification().display();
  EXPECT_EQ(text, "concurrent modification \xE2\x80\x94 sync retried automatically");
  // The size is in bytes: 51 ASCII characters plus the dash, which takes three bytes in UTF-8,
  // make 54.
  EXPECT_EQ(text.size(), 54u);
}

TEST(SyncError, IoKeepsTheOperatingSystemKind) {
  const SyncError e = SyncError::io(std::make_error_code(std::errc::no_such_file_or_directory), "x (path: y)");
  // The answer comes from the error code and not from the text, so the detail "x (path: y)" has no
  // part in it.
  EXPECT_TRUE(e.is_io_not_found());
  EXPECT_FALSE(SyncError::io(std::make_error_code(std::errc::permission_denied)).is_io_not_found());
}

}  // namespace
}  // namespace vault_sync
