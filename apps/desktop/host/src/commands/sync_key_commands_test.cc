/*
 * Drives the sync key and settings commands by name through a CommandRouter and checks each one by
 * its effects. These are the answer, the files in the vault's `.velmora` folder, and what the fake
 * app holds: the key in memory, the credential entries and the events sent. call() turns the
 * router's callback into a plain return value, and unlock() is built on it. Many tests unlock
 * first, because forgetting, saving and automatic unlocking act on the key, key file or credential
 * entry that an unlock leaves. The derived fixture at the end adds a loopback HTTP server that
 * plays the bucket.
 */
#include "commands/sync_key_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>

#include "commands/background_stand_ins_for_test.h"
#include "commands/command_router.h"
#include "commands/host_commands.h"
#include "commands/platform_commands.h"
#include "platform/fake/fake_app.h"
#include "store/r2_store.h"
#include "support/loopback_http_server.h"

// The five key and settings commands through the real router and dispatcher, on a temporary vault, with the
// credential store in memory. Each unlock runs the real key derivation once (twice for a new vault).

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Compared whole with the answer, so the dash written as an escape has to match as well.
const std::string kWrongPassphrase = "crypto: decryption failed \u2014 wrong passphrase?";

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the test.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the missing parent folders first, so a path such as `sync.key/inside` turns `sync.key`
// itself into a folder. The stream is a temporary: the text is flushed and the file closed when
// the statement ends, before a command reads it.
void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test its own fake app and its own root folder, so no key, credential entry, event or
// file passes from one test to the next.
class SyncKeyCommands : public ::testing::Test {
 protected:
  SyncKeyCommands() {
    std::random_device random;
    // The process id and a random number together keep test runs on one machine out of each
    // other's folders.
    root_ = fs::temp_directory_path() / ("velmora-keys-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    fs::create_directories(root_);
    // The vault is only named here, not created: tests start from a folder that does not exist,
    // and the validation test relies on it staying absent.
    vault_ = (root_ / "vault").string();
  }
  // An unlock starts the vault's background sync: it stops before the vault folder goes, or a pass it began would
  // write into the folder being removed.
  ~SyncKeyCommands() override {
    stop_background_sync(app_.handle);
    std::error_code ignored;
    // The overload with an error code reports a failed removal instead of throwing, since an
    // exception leaving a destructor would end the test program.
    fs::remove_all(root_, ignored);
  }

  // Routes one command as the main window would and blocks until it is answered. A command left
  // unanswered for 30 seconds fails the test by name and yields an error result, so the run does
  // not hang.
  CommandResult call(const std::string& name, Json args) {
    // Shared with the responder, which may still be called after this function has given up
    // waiting; its copy keeps the promise alive for that late answer.
    auto promise = std::make_shared<std::promise<CommandResult>>();
    auto answer = promise->get_future();
    router_.route(CommandCall{kMainWindowLabel, name, std::move(args),
                              Responder([promise](CommandResult r) { promise->set_value(std::move(r)); })});
    if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << name << " was not answered";
      return command_error("no answer");
    }
    return answer.get();
  }

  CommandResult unlock(const std::string& passphrase, bool remember = false) {
    return call("unlock_sync", {{"vaultPath", vault_}, {"passphrase", passphrase}, {"remember", remember}});
  }

  // Hands out a copy, so a key saved by a test keeps its value when the state is later cleared or
  // given another key. Empty means that sync is locked.
  std::optional<MasterKey> held_key() { return app_.states.get<SyncKeyState>().copy_master_key(); }

  // Returns the payloads of the events sent so far, in order and as compact JSON. An event of
  // another name fails the test, so comparing the list also proves that nothing else was sent.
  std::vector<std::string> keychain_statuses() {
    std::vector<std::string> statuses;
    for (const auto& event : app_.events.events()) {
      EXPECT_EQ(event.name, "sync-keychain-status");
      statuses.push_back(event.payload.dump());
    }
    return statuses;
  }

  fs::path velmora_dir() const { return fs::path(vault_) / ".velmora"; }

  // The order of these members matters: they are initialised from top to bottom, and the tables
  // and the router take the app's handle and each other, so app_ has to come first.
  fake::FakeApp app_;
  const CommandTable platform_ = platform_command_table(app_.handle);
  const CommandTable host_ = host_command_table();
  const CommandRouter router_{app_.handle, platform_, host_};
  fs::path root_;
  std::string vault_;
};

TEST_F(SyncKeyCommands, FirstUnlockMakesTheKeyFileAndAnotherPassphraseIsRefused) {
  ASSERT_EQ(unlock("correct horse").value(), Json(nullptr));
  const auto key = held_key();
  ASSERT_TRUE(key.has_value());
  const fs::path key_file = velmora_dir() / "sync.key";
  ASSERT_TRUE(fs::is_regular_file(key_file));
  // The mask keeps the nine read, write and execute bits, so the comparison demands exactly 0600:
  // any access for group or others fails it.
  EXPECT_EQ(fs::status(key_file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const std::string key_text = read_file(key_file);

  // Differs from the first passphrase only by the space at its end, which shows that a passphrase
  // is not trimmed before use.
  const auto refused = unlock("correct horse ");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), kWrongPassphrase);
  EXPECT_EQ(held_key(), key) << "a failed unlock leaves the key in memory alone";
  EXPECT_EQ(read_file(key_file), key_text) << "and never replaces the key file";
  // Both unlocks ran without `remember`, so the credential store must still be empty.
  EXPECT_EQ(app_.credentials.entry_count(), 0u);
  EXPECT_TRUE(app_.events.events().empty()) << "unlock_sync sends no event";
}

TEST_F(SyncKeyCommands, RememberStoresTheKeyAndForgetRemovesItButNotTheKeyFile) {
  ASSERT_EQ(unlock("pass", /*remember=*/true).value(), Json(nullptr));
  const auto key = held_key();
  ASSERT_TRUE(key.has_value());
  const auto secret = app_.credentials.peek("velmora-sync", vault_);
  ASSERT_TRUE(secret.has_value());
  // Together with the next check this fixes the stored form: 64 lowercase hexadecimal digits,
  // which spell 32 bytes.
  EXPECT_EQ(secret->size(), 64u);
  EXPECT_EQ(secret->find_first_not_of("0123456789abcdef"), std::string::npos);

  // An unlock without remember leaves the entry as it was.
  ASSERT_EQ(unlock("pass", /*remember=*/false).value(), Json(nullptr));
  EXPECT_EQ(app_.credentials.peek("velmora-sync", vault_), secret);

  // Put in place after both unlocks, so that forgetting the key is what has to stop them.
  const auto tasks = start_background_stand_ins(app_);
  ASSERT_EQ(call("forget_keychain_key", {{"vaultPath", vault_}}).value(), Json(nullptr));
  EXPECT_FALSE(app_.credentials.peek("velmora-sync", vault_).has_value());
  EXPECT_FALSE(held_key().has_value());
  EXPECT_TRUE(background_stand_ins_stopped(app_, tasks));
  EXPECT_TRUE(fs::exists(velmora_dir() / "sync.key"));

  // Forgetting again, with nothing remembered, still succeeds; the passphrase still unlocks.
  EXPECT_EQ(call("forget_keychain_key", {{"vaultPath", vault_}}).value(), Json(nullptr));
  ASSERT_EQ(unlock("pass").value(), Json(nullptr));
  // The same key comes back because it is read from the key file, which forgetting leaves in
  // place; a newly made key would differ.
  EXPECT_EQ(held_key(), key);
}

TEST_F(SyncKeyCommands, UnlockSucceedsWhenTheCredentialStoreCannotBeReached) {
  app_.credentials.fail_with("Couldn't access platform secure storage: no Secret Service");
  ::testing::internal::CaptureStderr();
  const auto result = unlock("pass", /*remember=*/true);
  // The capture is closed before the first ASSERT, because an early return would leave it open and
  // the next capture would then abort the run.
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(held_key().has_value());
  // Compared whole: the failure gives one line, and nothing else may be written to standard error.
  EXPECT_EQ(err, "[keychain] save failed: Couldn't access platform secure storage: no Secret Service\n");
}

TEST_F(SyncKeyCommands, KeyFileFailuresAnswerTheirTextAndChangeNothing) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> arrange;
    std::string error;
  } cases[] = {
      {"key file is a folder", [](const fs::path& dir) { fs::create_directories(dir / "sync.key"); },
       "Is a directory"},
      {"key file is not a wrapped key", [](const fs::path& dir) { write_file(dir / "sync.key", "[1, 2]"); },
       "invalid type: integer `1`, expected a string at line 1 column 2"},
      {"metadata folder is a file", [](const fs::path& dir) { write_file(dir, "x"); }, "Not a directory"},
  };
  for (const auto& c : cases) {
    // Clears what the case before left. Without it the last case could not write a plain file at
    // `.velmora`, which the earlier ones made a folder.
    fs::remove_all(vault_);
    c.arrange(velmora_dir());
    // Asks for the key to be remembered, so the entry count of 0 below shows that a failed unlock
    // stores nothing in the credential store either.
    const auto result = unlock("pass", true);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
    EXPECT_FALSE(held_key().has_value()) << c.name;
    EXPECT_EQ(app_.credentials.entry_count(), 0u) << c.name;
  }
}

// The first settings text has no `secret_key`; the second has every required field and a poll
// interval of 0, which leaves the poller off. Neither may keep the key from being unlocked. The
// second unlock opens the key file that the first one made.
TEST_F(SyncKeyCommands, UnlockWithSettingsPresentOrBrokenStillUnlocks) {
  write_file(velmora_dir() / "sync-config.json", R"({"bucket":"b","account_id":"a","access_key_id":"k"})");
  EXPECT_EQ(unlock("pass").value(), Json(nullptr));
  write_file(velmora_dir() / "sync-config.json",
             R"({"bucket":"b","account_id":"a","access_key_id":"k","secret_key":"s","poll_interval_secs":0})");
  EXPECT_EQ(unlock("pass").value(), Json(nullptr));
  EXPECT_TRUE(held_key().has_value());
}

TEST_F(SyncKeyCommands, TryAutoUnlockUsesOnlyAKeyRememberedForExactlyThisPath) {
  // Remember a key, then start over with an empty key state.
  ASSERT_EQ(unlock("pass", true).value(), Json(nullptr));
  const auto key = held_key();
  // Clears only the key in memory, as after a restart; the credential entry stays.
  app_.states.get<SyncKeyState>().clear_master_key();
  // A good key stored under the empty path: the empty path has to answer "none" even though an
  // entry for it exists.
  app_.credentials.plant("velmora-sync", "", app_.credentials.peek("velmora-sync", vault_).value());
  // 62 digits spell 31 bytes, one short of a key, so this entry is found but cannot be used.
  app_.credentials.plant("velmora-sync", "/short", std::string(62, 'a'));

  ::testing::internal::CaptureStderr();
  // Four paths that must not unlock: the empty one, the right vault with a slash added, one with
  // no entry, and the one whose entry is too short.
  for (const std::string& path : {std::string(), vault_ + "/", std::string("/nothing-here"), std::string("/short")}) {
    EXPECT_EQ(call("try_auto_unlock", {{"vaultPath", path}}).value(), Json(nullptr)) << path;
    EXPECT_FALSE(held_key().has_value()) << path;
  }
  // The four calls write one line between them, for `/short`. A path with nothing remembered is an
  // ordinary outcome and is not reported.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[keychain] auto-unlock load error: keychain: stored key has wrong length\n");

  EXPECT_EQ(call("try_auto_unlock", {{"vaultPath", vault_}}).value(), Json(nullptr));
  EXPECT_EQ(held_key(), key);
  // Five calls give five events, in call order; the unlock_sync at the start adds none.
  EXPECT_EQ(keychain_statuses(), (std::vector<std::string>{R"({"status":"none"})", R"({"status":"none"})",
                                                            R"({"status":"none"})", R"({"status":"none"})",
                                                            R"({"status":"unlocked"})"}));
}

// The interface gets the same "none" as when nothing is remembered; the store's failure shows only
// on standard error.
TEST_F(SyncKeyCommands, TryAutoUnlockReportsAStoreFailureAndAnswersNull) {
  app_.credentials.fail_with("Platform secure storage failure: locked");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(call("try_auto_unlock", {{"vaultPath", vault_}}).value(), Json(nullptr));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[keychain] auto-unlock load error: Platform secure storage failure: locked\n");
  EXPECT_EQ(keychain_statuses(), std::vector<std::string>{R"({"status":"none"})"});
}

TEST_F(SyncKeyCommands, ForgetFailureChangesNothing) {
  ASSERT_EQ(unlock("pass", true).value(), Json(nullptr));
  const auto tasks = start_background_stand_ins(app_);
  // Set after the unlock, so there is a remembered key that the command then fails to delete.
  app_.credentials.fail_with("Platform secure storage failure: locked");
  const auto result = call("forget_keychain_key", {{"vaultPath", vault_}});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Platform secure storage failure: locked");
  EXPECT_TRUE(held_key().has_value());
  EXPECT_FALSE(tasks.poller.finished());
  EXPECT_FALSE(tasks.watcher.finished());
  app_.states.get<SyncPollerState>().take_poller_task()->abort();
  app_.states.get<FileWatcherState>().take_watcher_task()->abort();
}

// The secret holds a quote and a backslash so that the saved file shows the escaping: `S"K\` is
// written as `S\"K\\`. Both intervals are left out so that their defaults, 5 and 2, show in the
// file too.
Json config_args(const std::string& vault, const std::string& bucket) {
  return {{"vaultPath", vault},
          {"config", {{"bucket", bucket}, {"account_id", "acc"}, {"access_key_id", "AK"}, {"secret_key", "S\"K\\"}}}};
}

TEST_F(SyncKeyCommands, SaveWritesTheSettingsAndStartsTheVaultAfreshUnderANewKey) {
  ASSERT_EQ(unlock("pass").value(), Json(nullptr));
  const auto old_key = held_key();
  // The content does not matter to the test, which only looks at whether the file is gone after
  // the save.
  write_file(velmora_dir() / "sync-state.json", "{}");
  const auto tasks = start_background_stand_ins(app_);

  ASSERT_EQ(call("save_sync_config", config_args(vault_, "notes")).value(), Json(nullptr));
  // The whole text is compared, which fixes the order of the fields, the two-space indent and the
  // absence of a final newline.
  EXPECT_EQ(read_file(velmora_dir() / "sync-config.json"),
            "{\n  \"bucket\": \"notes\",\n  \"account_id\": \"acc\",\n  \"access_key_id\": \"AK\",\n"
            "  \"secret_key\": \"S\\\"K\\\\\",\n  \"poll_interval_secs\": 5,\n  \"watch_debounce_secs\": 2\n}");
  EXPECT_EQ(fs::status(velmora_dir() / "sync-config.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(velmora_dir() / "sync.key"));
  EXPECT_FALSE(fs::exists(velmora_dir() / "sync-state.json"));
  // Nothing goes on syncing or sealing under the key whose file is gone.
  EXPECT_FALSE(held_key().has_value());
  EXPECT_TRUE(background_stand_ins_stopped(app_, tasks));

  ASSERT_EQ(unlock("pass").value(), Json(nullptr));
  // The passphrase is the same as before, so the difference shows that the key is not derived from
  // the passphrase alone.
  EXPECT_NE(held_key(), old_key) << "the next unlock makes a new master key";
}

TEST_F(SyncKeyCommands, SaveForgetsTheKeyRememberedForThisVaultOnly) {
  ASSERT_EQ(unlock("pass", /*remember=*/true).value(), Json(nullptr));
  ASSERT_TRUE(app_.credentials.peek("velmora-sync", vault_).has_value());
  // A second vault's entry in the same store, which the save must leave alone.
  app_.credentials.plant("velmora-sync", root_.string() + "/other-vault", std::string(64, 'a'));

  ::testing::internal::CaptureStderr();
  ASSERT_EQ(call("save_sync_config", config_args(vault_, "new-bucket")).value(), Json(nullptr));
  // The deletion is meant to succeed here, so no failure line may appear.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(app_.credentials.peek("velmora-sync", vault_).has_value());
  EXPECT_TRUE(app_.credentials.peek("velmora-sync", root_.string() + "/other-vault").has_value());

  // The next start has nothing to unlock the vault with: the passphrase makes the new bucket's key.
  ASSERT_EQ(call("try_auto_unlock", {{"vaultPath", vault_}}).value(), Json(nullptr));
  EXPECT_FALSE(held_key().has_value());
  EXPECT_EQ(keychain_statuses(), std::vector<std::string>{R"({"status":"none"})"});
}

TEST_F(SyncKeyCommands, SaveStillSucceedsWhenTheRememberedKeyCannotBeDeleted) {
  ASSERT_EQ(unlock("pass", /*remember=*/true).value(), Json(nullptr));
  // Set after the key was remembered, so that the save meets an entry it cannot delete.
  app_.credentials.fail_with("Platform secure storage failure: locked");
  ::testing::internal::CaptureStderr();
  const auto saved = call("save_sync_config", config_args(vault_, "notes"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(err, "[keychain] delete failed: Platform secure storage failure: locked\n");
  // The steps after the failed deletion still ran: the settings are written, the key file is gone
  // and the key in memory is cleared.
  EXPECT_TRUE(fs::exists(velmora_dir() / "sync-config.json"));
  EXPECT_FALSE(fs::exists(velmora_dir() / "sync.key"));
  EXPECT_FALSE(held_key().has_value());
}

TEST_F(SyncKeyCommands, SaveTakesTheSettingsInTheirArrayForm) {
  // Without names the values count by position: the fifth, 10, becomes the poll interval, and the
  // missing sixth takes the default debounce of 2.
  const Json args = {{"vaultPath", vault_}, {"config", {"notes", "acc", "AK", "SK", 10}}};
  ASSERT_EQ(call("save_sync_config", args).value(), Json(nullptr));
  EXPECT_EQ(read_file(velmora_dir() / "sync-config.json"),
            "{\n  \"bucket\": \"notes\",\n  \"account_id\": \"acc\",\n  \"access_key_id\": \"AK\",\n"
            "  \"secret_key\": \"SK\",\n  \"poll_interval_secs\": 10,\n  \"watch_debounce_secs\": 2\n}");
}

TEST_F(SyncKeyCommands, SaveStopsAtAKeyFileThatCannotBeRemoved) {
  // Writing a file below it makes `sync.key` a folder with something in it, which cannot be
  // removed as a file.
  write_file(velmora_dir() / "sync.key" / "inside", "");
  write_file(velmora_dir() / "sync-state.json", "{}");
  const auto result = call("save_sync_config", config_args(vault_, "notes"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Is a directory");
  // The key file is removed before the sync state and the settings are written last, so a failure
  // at the first step leaves the state file and writes no settings.
  EXPECT_TRUE(fs::exists(velmora_dir() / "sync-state.json"));
  EXPECT_FALSE(fs::exists(velmora_dir() / "sync-config.json"));
}

TEST_F(SyncKeyCommands, RelativeOrEmptyVaultPathsAreRefusedBeforeAnyFileIsTouched) {
  ASSERT_EQ(unlock("pass").value(), Json(nullptr));
  const auto key = held_key();
  // Run from a scratch folder so that a write relative to the working folder would show.
  const fs::path working = root_ / "working";
  fs::create_directories(working);
  // Goes back to the earlier working folder when it is destroyed, so an ASSERT that leaves the
  // test early does not strand the whole process in a folder about to be removed.
  struct WorkingFolder {
    explicit WorkingFolder(const fs::path& folder) : previous(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(previous); }
    fs::path previous;
  };
  // Held in an optional so that reset() can end it before the test does. It is built in place,
  // because a temporary's destructor would switch the folder back at once.
  std::optional<WorkingFolder> in_working(std::in_place, working);
  for (const std::string& path : {std::string(), std::string("."), std::string("vault"), std::string("a/b")}) {
    const auto unlocked = call("unlock_sync", {{"vaultPath", path}, {"passphrase", "pass"}, {"remember", true}});
    ASSERT_FALSE(unlocked.ok()) << path;
    EXPECT_EQ(unlocked.error(), "vault path must be an absolute folder path") << path;
    const auto saved = call("save_sync_config", config_args(path, "notes"));
    ASSERT_FALSE(saved.ok()) << path;
    EXPECT_EQ(saved.error(), "vault path must be an absolute folder path") << path;
  }
  in_working.reset();
  // Files written under a relative path would have landed in this folder.
  EXPECT_TRUE(fs::is_empty(working));
  EXPECT_EQ(held_key(), key) << "the key in memory stays";
  EXPECT_EQ(app_.credentials.entry_count(), 0u);
}

// Adds a server that lists one object for the access key id `good` and refuses other ids with 403.
class ValidateR2Config : public SyncKeyCommands {
 protected:
  void SetUp() override {
    server_.routes().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      ++requests_;
      // The access key id stands first in the credential part of a signed request, followed by a
      // slash. Only the id is looked at, not the signature.
      if (request.get_header_value("Authorization").find("Credential=good/") == std::string::npos) {
        response.status = 403;
        response.set_content("<Error><Code>SignatureDoesNotMatch</Code></Error>", "application/xml");
        return;
      }
      // `IsTruncated` is false, so the listing ends with this page and one validation makes one
      // request; the count checked in the first test rests on that.
      response.set_content(
          "<ListBucketResult><Name>notes</Name><KeyCount>1</KeyCount><IsTruncated>false</IsTruncated>"
          "<Contents><Key>content/a</Key><Size>3</Size></Contents></ListBucketResult>",
          "application/xml");
    });
    server_.start();
    setenv(vault_sync::kTestEndpointVariable, server_.endpoint().c_str(), 1);
  }
  // The environment belongs to the whole process, so the variable would otherwise reach the tests
  // that run later.
  void TearDown() override { unsetenv(vault_sync::kTestEndpointVariable); }

  // The command's own arguments are named in camel case, unlike the snake case fields of the
  // settings record.
  Json args(const std::string& access_key_id, const std::string& secret_key) {
    return {{"bucket", "notes"}, {"accountId", "acc"}, {"accessKeyId", access_key_id}, {"secretKey", secret_key}};
  }

  vault_sync::testing::LoopbackHttpServer server_;
  // Atomic because the server's thread counts while the test's thread reads.
  std::atomic<int> requests_{0};
};

TEST_F(ValidateR2Config, AnswersNullForAListableBucketAndTheStoresRefusalOtherwise) {
  EXPECT_EQ(call("validate_r2_config", args("good", "secret")).value(), Json(nullptr));
  const auto refused = call("validate_r2_config", args("bad", ""));  // an empty secret is still sent
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "store: HTTP 403: LIST");
  EXPECT_EQ(requests_.load(), 2);
  EXPECT_FALSE(fs::exists(vault_)) << "validation touches no file";
}

TEST_F(ValidateR2Config, UnreachableEndpointAnswersTheClientsText) {
  // Kept from before the stop, so the request goes to an address where nothing listens any more.
  const std::string endpoint = server_.endpoint();
  server_.stop();
  setenv(vault_sync::kTestEndpointVariable, endpoint.c_str(), 1);
  const auto result = call("validate_r2_config", args("good", "secret"));
  ASSERT_FALSE(result.ok());
  // Only the prefix is fixed, since the rest is the HTTP client's own text; the next check demands
  // that some text follows.
  EXPECT_EQ(result.error().rfind("store: ", 0), 0u) << result.error();
  EXPECT_GT(result.error().size(), std::string("store: ").size());
}

}  // namespace
}  // namespace velmora
