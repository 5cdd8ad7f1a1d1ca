#include "platform/linux/libsecret_credential_store.h"

#include <gio/gio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "commands/command_router.h"
#include "commands/host_commands.h"
#include "commands/platform_commands.h"
#include "platform/credential_store_contract.h"
#include "platform/fake/fake_app.h"
#include "platform/fake/manual_main_thread.h"
#include "platform/fake/recording_event_sink.h"
#include "runtime/app_handle.h"
#include "support/time_bound.h"

// The contract, and the commands that remember and forget a key, run against the Secret Service of the test
// session (gnome-keyring, unlocked). The failure cases each need a session bus of their own, so they run in a child
// process of this binary started under dbus-run-session: a bus with no Secret Service and no service activation,
// optionally with a "service" that owns the name and never answers.

namespace velmora::platform {
namespace {

INSTANTIATE_TEST_SUITE_P(Libsecret, CredentialStoreContract,
                         ::testing::Values(CredentialStoreFactory{
                             "Libsecret", [] { return std::make_unique<LibsecretCredentialStore>(); }}),
                         [](const auto& info) { return info.param.name; });

constexpr const char* kChildVariable = "VELMORA_CREDENTIAL_STORE_CHILD";

// A session bus that knows no services to start, so no keyring daemon comes up on demand.
constexpr const char* kBareBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

std::string own_executable() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Runs one disabled test of this binary in a child under its own bare session bus; returns its exit status and
// leaves its output in `output`.
int run_child_on_bare_bus(const std::string& test_name, std::string& output) {
  const auto dir = std::filesystem::temp_directory_path() / ("velmora-bus-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "bus.conf") << kBareBusConfig;
  const std::string command = std::string(kChildVariable) + "=1 dbus-run-session --config-file=" +
                              (dir / "bus.conf").string() + " -- " + own_executable() +
                              " --gtest_also_run_disabled_tests --gtest_filter=LibsecretChild." + test_name + " > " +
                              (dir / "out.txt").string() + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(dir / "out.txt");
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  std::filesystem::remove_all(dir);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The host's commands as the interface calls them, over in-memory doubles except for the credential store given.
class CommandsOn {
 public:
  explicit CommandsOn(CredentialStore& credentials)
      : app_(fakes_.states, fakes_.runtime, fakes_.events, fakes_.main_thread, fakes_.services, credentials,
             fakes_.file_watcher) {}

  CommandResult call(const char* name, Json args) {
    std::optional<CommandResult> answer;
    router_.route(CommandCall{kMainWindowLabel, name, std::move(args), Responder([&](CommandResult r) { answer = r; })});
    EXPECT_TRUE(answer.has_value()) << name;
    return answer.value_or(command_error("no answer"));
  }
  fake::FakeApp& fakes() { return fakes_; }

 private:
  fake::FakeApp fakes_;
  const AppHandle app_;
  const CommandTable platform_commands_ = platform_command_table(app_);
  const CommandTable host_commands_ = host_command_table();
  const CommandRouter router_{app_, platform_commands_, host_commands_};
};

Json settings_for(const std::filesystem::path& vault) {
  return {{"vaultPath", vault.string()},
          {"config", {{"bucket", "new-bucket"}, {"account_id", "acc"}, {"access_key_id", "AK"}, {"secret_key", "SK"}}}};
}

// On the test session's keyring: new bucket settings take the key remembered for the vault out of the keyring, so
// the next start cannot unlock the vault with the key of the bucket it left.
TEST(LibsecretCredentialStore, SavingBucketSettingsForgetsTheRememberedKey) {
  LibsecretCredentialStore credentials;
  CommandsOn commands(credentials);
  const auto vault = std::filesystem::temp_directory_path() /
                     ("velmora-keyring-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device()()));

  ::testing::internal::CaptureStderr();
  const auto unlocked =
      commands.call("unlock_sync", {{"vaultPath", vault.string()}, {"passphrase", "p"}, {"remember", true}});
  const auto remembered = credentials.load("velmora-sync", vault.string());
  const auto saved = commands.call("save_sync_config", settings_for(vault));
  const auto after = credentials.load("velmora-sync", vault.string());
  const std::string err = ::testing::internal::GetCapturedStderr();
  (void)credentials.remove("velmora-sync", vault.string());
  std::filesystem::remove_all(vault);

  ASSERT_TRUE(unlocked.ok()) << unlocked.error();
  ASSERT_TRUE(remembered.ok()) << remembered.error();
  EXPECT_TRUE(remembered->has_value());
  ASSERT_TRUE(saved.ok()) << saved.error();
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_FALSE(after->has_value());
  EXPECT_EQ(err, "");
}

TEST(LibsecretCredentialStore, WithoutSecretServiceEveryCallFailsWithTheStoresText) {
  std::string output;
  EXPECT_EQ(run_child_on_bare_bus("DISABLED_NoSecretService", output), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(LibsecretCredentialStore, WithoutSecretServiceUnlockStillWorks) {
  std::string output;
  EXPECT_EQ(run_child_on_bare_bus("DISABLED_NoSecretServiceUnlockStillWorks", output), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(LibsecretCredentialStore, SilentSecretServiceIsCutOffAtTheTimeLimit) {
  std::string output;
  EXPECT_EQ(run_child_on_bare_bus("DISABLED_SilentSecretService", output), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// --- Run only as children, on their own bus (see above). ---

class LibsecretChild : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs only as a child on its own bus";
  }
};

TEST_F(LibsecretChild, DISABLED_NoSecretService) {
  // Each error names the missing service, not the time limit: the calls failed at once instead of waiting it out.
  LibsecretCredentialStore store;
  const std::string prefix = "Couldn't access platform secure storage: ";
  auto loaded = store.load("velmora-sync", "/vault");
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().rfind(prefix, 0), 0u) << loaded.error();
  EXPECT_NE(loaded.error().find("org.freedesktop.secrets"), std::string::npos) << loaded.error();
  auto stored = store.store("velmora-sync", "/vault", "00");
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error().rfind(prefix, 0), 0u) << stored.error();
  auto removed = store.remove("velmora-sync", "/vault");
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error().rfind(prefix, 0), 0u) << removed.error();
  EXPECT_EQ(removed.error().find("no answer"), std::string::npos) << removed.error();
}

// Without a Secret Service the unlock still succeeds: remembering only reports its failure, and auto-unlock finds
// nothing.
TEST_F(LibsecretChild, DISABLED_NoSecretServiceUnlockStillWorks) {
  LibsecretCredentialStore credentials;
  CommandsOn commands(credentials);
  const auto vault = std::filesystem::temp_directory_path() / ("velmora-nokeyring-" + std::to_string(::getpid()));

  ::testing::internal::CaptureStderr();
  const auto unlocked =
      commands.call("unlock_sync", {{"vaultPath", vault.string()}, {"passphrase", "p"}, {"remember", true}});
  const auto auto_unlocked = commands.call("try_auto_unlock", {{"vaultPath", vault.string()}});
  const bool had_key = commands.fakes().states.get<SyncKeyState>().has_master_key();
  // New settings still save; the remembered key they could not delete is reported.
  const auto saved = commands.call("save_sync_config", settings_for(vault));
  const std::string err = ::testing::internal::GetCapturedStderr();
  std::filesystem::remove_all(vault);

  ASSERT_TRUE(unlocked.ok()) << unlocked.error();
  EXPECT_TRUE(had_key);
  EXPECT_TRUE(auto_unlocked.ok());
  EXPECT_TRUE(saved.ok()) << saved.error();
  const std::string missing = "Couldn't access platform secure storage: The name org.freedesktop.secrets was not "
                              "provided by any .service files";
  EXPECT_EQ(err, "[keychain] save failed: " + missing + "\n[keychain] auto-unlock load error: " + missing +
                     "\n[keychain] delete failed: " + missing + "\n");
  const auto& events = commands.fakes().events.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload.dump(), R"({"status":"none"})");
}

// Owns org.freedesktop.secrets on a connection of its own and swallows every method call sent to it.
class SilentSecretService {
 public:
  SilentSecretService() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    EXPECT_NE(address, nullptr);
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    EXPECT_NE(connection_, nullptr);
    g_dbus_connection_add_filter(connection_, &swallow_calls, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.secrets", 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, &error);
    EXPECT_NE(reply, nullptr);
    if (reply != nullptr) g_variant_unref(reply);
  }
  ~SilentSecretService() {
    if (connection_ != nullptr) g_object_unref(connection_);
  }

 private:
  static GDBusMessage* swallow_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
      g_object_unref(message);
      return nullptr;
    }
    return message;
  }

  GDBusConnection* connection_ = nullptr;
};

TEST_F(LibsecretChild, DISABLED_SilentSecretService) {
  SilentSecretService silent;
  LibsecretCredentialStore store(std::chrono::milliseconds(300));
  const std::string expected = "Couldn't access platform secure storage: no answer from the Secret Service within 300 ms";
  const auto start = std::chrono::steady_clock::now();
  auto loaded = store.load("velmora-sync", "/vault");
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().rfind(expected, 0), 0u) << loaded.error();
  auto stored = store.store("velmora-sync", "/vault", "00");
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error().rfind(expected, 0), 0u) << stored.error();
  auto removed = store.remove("velmora-sync", "/vault");
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error().rfind(expected, 0), 0u) << removed.error();
  // Three calls of 300 ms each.
  EXPECT_TRUE(vault_sync::testing::took_less_than("three calls to a silent Secret Service",
                                                  std::chrono::steady_clock::now() - start, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace velmora::platform
