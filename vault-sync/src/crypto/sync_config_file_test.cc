/*
 * Runs the settings file functions against real scratch folders and checks the files left behind
 * as well as the returned results. Failures are provoked by putting a folder where a file belongs,
 * since a folder can be neither unlinked nor replaced by renaming a file over it. The expected
 * messages are the system's own error texts. Comparing a vault written with an older bucket name
 * against kConfig shows which settings survived a call that stopped halfway.
 */
#include "crypto/sync_config_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/testdata/fixtures.h"

namespace vault_sync {
namespace {

using testdata::read_text;
using testdata::ScratchFolder;
using testdata::write_text;

namespace fs = std::filesystem;

// The quotes in the bucket name and the backslash in the account id have to be escaped in JSON, so
// reading the file back also tests the escaping.
const SyncConfig kConfig{.bucket = "notes \"main\"",
                         .account_id = "acc\\123",
                         .access_key_id = "AKID",
                         .secret_key = "s3cr3t",
                         .poll_interval_secs = 5,
                         .watch_debounce_secs = 2};

// The mask keeps the permission bits, so the result can be compared with a plain combination of
// owner, group and other flags.
fs::perms permissions_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

TEST(SyncConfigFile, WriteCreatesAnOwnerOnlyFileThatReadsBack) {
  ScratchFolder scratch;
  const fs::path vault = scratch.path() / "vault";
  ASSERT_TRUE(write_sync_config(vault, kConfig).ok());

  const fs::path file = vault / ".velmora" / "sync-config.json";
  EXPECT_EQ(permissions_of(file), fs::perms::owner_read | fs::perms::owner_write);
  const std::string text = read_text(file);
  EXPECT_EQ(text, serialize_sync_config(kConfig));
  // Eight lines with no newline after the last one make seven newline characters.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
  auto back = read_sync_config(vault);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, kConfig);
}

// The earlier file is readable by group and others, so a write that kept the old file's mode would
// fail the permission check.
TEST(SyncConfigFile, RewriteNarrowsAccessAndLeavesNoTemporaryFile) {
  ScratchFolder scratch;
  const fs::path file = scratch.path() / ".velmora" / "sync-config.json";
  write_text(file, "{}");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(write_sync_config(scratch.path(), kConfig).ok());
  EXPECT_EQ(permissions_of(file), fs::perms::owner_read | fs::perms::owner_write);
  // One entry in the folder means that only the settings file is there and the temporary file is
  // gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(SyncConfigFile, FailedWriteLeavesTheEarlierFile) {
  ScratchFolder scratch;
  const fs::path file = scratch.path() / ".velmora" / "sync-config.json";
  fs::create_directories(file);  // a folder in the file's place cannot be renamed over
  // The inner folder makes the blocking folder non-empty and serves as the mark that it was left
  // untouched.
  fs::create_directories(file / "inside");
  auto written = write_sync_config(scratch.path(), kConfig);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "Is a directory");
  EXPECT_TRUE(fs::is_directory(file / "inside"));
  // The single entry is the blocking folder, so the temporary file was cleaned up after the failed
  // rename as well.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

// A missing file and one that is not text both count as Unreadable, and only their messages
// differ. Malformed is kept for valid text that does not parse as settings.
TEST(SyncConfigFile, ReadTellsMissingFromMalformed) {
  ScratchFolder scratch;
  auto missing = read_sync_config(scratch.path());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, SyncConfigReadError::Unreadable);
  EXPECT_EQ(missing.error().message, "No such file or directory");

  // The byte 0xff cannot occur anywhere in UTF-8, so this is rejected before the JSON reader sees
  // it.
  write_text(scratch.path() / ".velmora" / "sync-config.json", "\xff\xfe{}");
  auto not_text = read_sync_config(scratch.path());
  ASSERT_FALSE(not_text.ok());
  EXPECT_EQ(not_text.error().kind, SyncConfigReadError::Unreadable);
  EXPECT_EQ(not_text.error().message, "stream did not contain valid UTF-8");

  write_text(scratch.path() / ".velmora" / "sync-config.json", "{\"bucket\": \"b\"}");
  auto malformed = read_sync_config(scratch.path());
  ASSERT_FALSE(malformed.ok());
  EXPECT_EQ(malformed.error().kind, SyncConfigReadError::Malformed);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the line and column that follow it open.
  EXPECT_EQ(malformed.error().message.rfind("missing field `account_id`", 0), 0u) << malformed.error().message;
}

// Settings equal to the stored ones are not treated as a no-op: the key and state still go. The
// device-id file stands for everything else in the folder, which must survive.
TEST(SyncConfigFile, ReplaceRemovesKeyAndStateEvenForIdenticalSettings) {
  ScratchFolder scratch;
  const fs::path dir = scratch.path() / ".velmora";
  ASSERT_TRUE(write_sync_config(scratch.path(), kConfig).ok());
  write_text(dir / "sync.key", "old key");
  write_text(dir / "sync-state.json", "{}");
  write_text(dir / "device-id", "keep me");

  ASSERT_TRUE(replace_sync_config(scratch.path(), kConfig).ok());
  EXPECT_FALSE(fs::exists(dir / "sync.key"));
  EXPECT_FALSE(fs::exists(dir / "sync-state.json"));
  EXPECT_EQ(read_text(dir / "device-id"), "keep me");
  EXPECT_EQ(*read_sync_config(scratch.path()), kConfig);

  // Here neither the vault nor its metadata folder exists, so both removals find nothing and the
  // write creates the folders.
  ScratchFolder fresh;
  ASSERT_TRUE(replace_sync_config(fresh.path() / "new vault", kConfig).ok()) << "nothing to remove is fine";
}

TEST(SyncConfigFile, ReplaceStopsAtTheFirstFailedRemoval) {
  ScratchFolder scratch;
  const fs::path dir = scratch.path() / ".velmora";
  SyncConfig old = kConfig;
  old.bucket = "old";
  ASSERT_TRUE(write_sync_config(scratch.path(), old).ok());
  // write_text creates the parent folders of its target, which is how sync.key itself becomes a
  // folder here.
  write_text(dir / "sync.key" / "blocker", "");  // a folder where the key file was: cannot be unlinked
  write_text(dir / "sync-state.json", "{}");

  auto replaced = replace_sync_config(scratch.path(), kConfig);
  ASSERT_FALSE(replaced.ok());
  EXPECT_EQ(replaced.error(), "Is a directory");
  // The key's removal failed first, so the state file was not reached and the old settings were
  // not rewritten.
  EXPECT_TRUE(fs::exists(dir / "sync-state.json"));
  EXPECT_EQ(*read_sync_config(scratch.path()), old);
}

// Each row blocks a different step, and the three flags show how far the call got. Blocking
// sync-state.json, for example, leaves the new key in place (true), the blocked path still present
// (true) and the old settings (false).
TEST(SyncConfigFile, ReceivedFilesReplaceKeyDropStateAndWriteSettingsInThatOrder) {
  WrappedKey received;
  received.argon2_salt.fill(1);
  received.nonce.fill(2);
  received.ciphertext.assign(48, 3);
  SyncConfig old = kConfig;
  old.bucket = "old";
  const struct {
    const char* blocked;  // a non-empty folder in this file's place
    const char* error;
    bool new_key;         // what each file holds afterwards
    // Tests only that the path exists, so the folder that blocks the removal counts as kept.
    bool state_kept;
    bool new_settings;
  } cases[] = {
      {nullptr, nullptr, true, false, true},
      {"sync.key", "Is a directory", false, true, false},
      {"sync-state.json", "Is a directory", true, true, false},
      {"sync-config.json", "Is a directory", true, false, false},
  };
  for (const auto& c : cases) {
    ScratchFolder scratch;
    const fs::path dir = scratch.path() / ".velmora";
    ASSERT_TRUE(write_sync_config(scratch.path(), old).ok());
    write_text(dir / "sync.key", "old key");
    write_text(dir / "sync-state.json", "{}");
    if (c.blocked != nullptr) {
      // The plain file has to go first, because write_text cannot create a folder under a name
      // that a file holds.
      fs::remove(dir / c.blocked);
      write_text(dir / c.blocked / "inside", "");
    }
    auto written = write_received_sync_files(scratch.path(), received, kConfig);
    const std::string label = c.blocked ? c.blocked : "nothing blocked";
    if (c.error == nullptr) {
      EXPECT_TRUE(written.ok()) << written.error();
    } else {
      ASSERT_FALSE(written.ok()) << label;
      EXPECT_EQ(written.error(), c.error) << label;
    }
    // The file type is tested first, so read_text is not called on the folder that blocks sync.key
    // in one of the rows.
    EXPECT_EQ(fs::is_regular_file(dir / "sync.key") && read_text(dir / "sync.key") == serialize_wrapped_key(received),
              c.new_key)
        << label;
    EXPECT_EQ(fs::exists(dir / "sync-state.json"), c.state_kept) << label;
    const auto settings = read_sync_config(scratch.path());
    // With sync-config.json blocked the read itself fails, and ok() being false gives the expected
    // false without touching the value.
    EXPECT_EQ(settings.ok() && *settings == kConfig, c.new_settings) << label;
  }
}

}  // namespace
}  // namespace vault_sync
