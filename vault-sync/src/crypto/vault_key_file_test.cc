/*
 * Exercises the vault's key file from first creation to later unlocks, on real files in scratch
 * folders. One test creates a key and opens it again, another opens a fixture with a known
 * passphrase and master key, and the remaining ones cover failures and the exact text and
 * permissions written. Where an unlock fails, the tests check the message, and in two cases also
 * that what stood at the key's path is still there.
 */
#include "crypto/vault_key_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "crypto/testdata/fixtures.h"

namespace vault_sync {
namespace {

using testdata::read_text;
using testdata::ScratchFolder;
using testdata::write_text;

namespace fs = std::filesystem;

// Copies the key into a vector so that it can be compared with the fixture's key.
std::vector<std::uint8_t> bytes_of(const MasterKey& key) { return {key.data(), key.data() + key.size()}; }

fs::perms permissions_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

// The same vault is unlocked three times: the first call creates the key, the second fails on
// another passphrase, and the third must return the key of the first.
TEST(VaultKeyFile, FirstUnlockCreatesTheKeyFileThatLaterUnlocksOpen) {
  ScratchFolder scratch;
  const fs::path vault = scratch.path() / "vault";  // not even the vault folder exists yet

  auto first = open_vault_master_key(vault, "first passphrase");
  ASSERT_TRUE(first.ok()) << first.error();
  const fs::path key_file = vault / ".velmora" / "sync.key";
  ASSERT_TRUE(fs::is_regular_file(key_file));
  EXPECT_EQ(permissions_of(key_file), fs::perms::owner_read | fs::perms::owner_write);
  const std::string text = read_text(key_file);
  // Four newlines and a closing brace at the very end make five lines without a trailing newline.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(std::distance(fs::directory_iterator(vault / ".velmora"), fs::directory_iterator()), 1)
      << "no temporary file is left behind";

  auto wrong = open_vault_master_key(vault, "other passphrase");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error(), "crypto: decryption failed \u2014 wrong passphrase?");
  EXPECT_EQ(read_text(key_file), text) << "a failed unlock never replaces the key file";

  auto again = open_vault_master_key(vault, "first passphrase");
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(*again, *first);
}

// The fixture was written without this library, so this checks the file format and the key
// derivation against an independent source and not merely against the library's own output.
TEST(VaultKeyFile, ExistingKeyFileIsOpened) {
  ScratchFolder scratch;
  write_text(scratch.path() / ".velmora" / "sync.key", testdata::read_fixture_text("sync.key"));
  auto key = open_vault_master_key(scratch.path(), testdata::kFixturePassphrase);
  ASSERT_TRUE(key.ok()) << key.error();
  EXPECT_EQ(bytes_of(*key), testdata::fixture_master_key());
}

// Failures that end the unlock before any key derivation; none creates or replaces a key file.
TEST(VaultKeyFile, FileFailuresGiveTheSystemsText) {
  ScratchFolder scratch;
  // Each case prepares its own vault folder, named after the case. In the last one the value's
  // closing quote is character 13 of the line, which is where the reader notices that a single
  // hexadecimal digit has no partner.
  struct Case {
    const char* name;
    void (*arrange)(const fs::path& vault);
    std::string expected;
  } cases[] = {
      {"key file is a folder",
       [](const fs::path& vault) { fs::create_directories(vault / ".velmora" / "sync.key"); },
       "Is a directory"},
      {"key file is a link to itself",
       [](const fs::path& vault) {
         fs::create_directories(vault / ".velmora");
         // Following this link never ends, so stat fails with an error other than "does not exist"
         // and the unlock must not take the vault for a new one.
         fs::create_symlink("sync.key", vault / ".velmora" / "sync.key");
       },
       "Too many levels of symbolic links"},
      {"metadata folder is a file",
       [](const fs::path& vault) { write_text(vault / ".velmora", "not a folder"); },
       "Not a directory"},
      {"key file is not a wrapped key",
       [](const fs::path& vault) { write_text(vault / ".velmora" / "sync.key", "{\"nonce\": \"0\"}"); },
       "Odd number of digits at line 1 column 13"},
  };
  for (const auto& c : cases) {
    const fs::path vault = scratch.path() / c.name;
    c.arrange(vault);
    auto key = open_vault_master_key(vault, "passphrase");
    ASSERT_FALSE(key.ok()) << c.name;
    EXPECT_EQ(key.error(), c.expected) << c.name;
  }
  // is_symlink looks at the link itself without following it, so it shows that no new key file was
  // put in its place.
  EXPECT_TRUE(fs::is_symlink(scratch.path() / "key file is a link to itself" / ".velmora" / "sync.key"));
}

}  // namespace
}  // namespace vault_sync

namespace vault_sync {
namespace {

// Starts from an earlier key file that others may read, so both the content and the permissions
// have to change for the test to pass.
TEST(VaultKeyFile, WrittenKeyFileIsTheFiveLineTextOwnerOnly) {
  testdata::ScratchFolder scratch;
  const auto key_file = scratch.path() / ".velmora" / "sync.key";
  testdata::write_text(key_file, "an earlier key");
  std::filesystem::permissions(key_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                             std::filesystem::perms::others_read);
  const auto wrapped = wrapped_key_from_json(testdata::read_fixture_text("sync.key"));
  ASSERT_TRUE(wrapped.ok());
  ASSERT_TRUE(write_vault_key_file(scratch.path(), *wrapped).ok());
  // Parsing the fixture and writing it again must give the same text byte for byte.
  EXPECT_EQ(testdata::read_text(key_file), testdata::read_fixture_text("sync.key"));
  EXPECT_EQ(std::filesystem::status(key_file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace vault_sync
