/*
 * Checks dispatch from the outside: which commands exist, what they answer to bad input, which
 * windows they admit and what happens to secrets. Most tests go through the fixture's call(),
 * which routes over both tables and waits for the answer, so synchronous and task commands are
 * tested alike. Tests that must look at the payload or the responder afterwards build a
 * CommandCall themselves and hand it to dispatch_command. The bodies run against the fake
 * application, whose state the tests set up and read back through app_.
 */
#include "commands/dispatcher.h"

#include <chrono>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>
#include <unistd.h>

#include "commands/command_router.h"
#include "commands/command_test_fixture.h"
#include "commands/host_commands.h"
#include "commands/platform_commands.h"
#include "platform/fake/fake_app.h"
#include "platform/secret_arguments.h"

namespace velmora {
namespace {

class DispatcherTest : public CommandTestFixture {};

// Pins the host table's contents. A new command, or one that changes its run mode, must be changed
// here too.
TEST_F(DispatcherTest, TablesTheTwentyOneCommandsWithTheirWayOfRunning) {
  const std::map<std::string, RunMode> expected = {
      {"init_vault", RunMode::Synchronous},          {"check_vault", RunMode::Synchronous},
      {"open_vault_scope", RunMode::Synchronous},    {"vault_size", RunMode::Synchronous},
      {"open_path", RunMode::Synchronous},           {"pick_folder", RunMode::Task},
      {"pick_file", RunMode::Task},                  {"save_sync_config", RunMode::Synchronous},
      {"unlock_sync", RunMode::Synchronous},         {"try_auto_unlock", RunMode::Synchronous},
      {"forget_keychain_key", RunMode::Synchronous}, {"validate_r2_config", RunMode::Task},
      {"trigger_sync", RunMode::Synchronous},        {"set_auto_sync", RunMode::Synchronous},
      {"set_file_watch", RunMode::Synchronous},      {"sync_now", RunMode::Task},
      {"gc_blobs", RunMode::Task},                   {"reset_sync_cloud", RunMode::Task},
      {"generate_pairing_payload", RunMode::Task},   {"cancel_pairing", RunMode::Synchronous},
      {"receive_pairing", RunMode::Task},
  };
  // Equal sizes, together with every expected name being found below, also rule out a command that
  // is not on the list.
  ASSERT_EQ(host_.size(), expected.size());
  for (const auto& [name, mode] : expected) {
    const CommandEntry* entry = host_.find(name);
    // Must be an ASSERT, since the next line dereferences entry.
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->mode, mode) << name;
  }
}

// One call from the main window and the whole error text it must get.
struct ErrorCase {
  const char* command;
  const char* args;  // JSON text of the argument payload
  const char* error;
};

// The texts are compared whole, so any change of wording shows up here. Some rows also fix which
// error wins when a call has several: receive_pairing with port 70000 and no ip reports the
// missing ip, though 70000 is above the u16 limit of 65535, and set_file_watch with a text for
// debounceSecs reports the missing vaultPath. The empty name gives two spaces in a row, because
// nothing stands between "Command " and " not found".
TEST_F(DispatcherTest, AnswersArgumentAndNameErrorsWithTheirExactTexts) {
  const ErrorCase cases[] = {
      {"check_vault", "{}",
       "invalid args `path` for command `check_vault`: command check_vault missing required key path"},
      {"check_vault", "null",
       "invalid args `path` for command `check_vault`: command check_vault missing required key path"},
      {"init_vault", "[\"/v\"]",
       "invalid args `path` for command `init_vault`: command init_vault missing required key path"},
      {"vault_size", R"({"path":5})",
       "invalid args `path` for command `vault_size`: invalid type: integer `5`, expected a string"},
      {"set_auto_sync", R"({"vaultPath":"/v","intervalSecs":-1})",
       "invalid args `intervalSecs` for command `set_auto_sync`: invalid value: integer `-1`, expected u64"},
      {"set_file_watch", R"({"vaultPath":"/v","debounceSecs":1.5})",
       "invalid args `debounceSecs` for command `set_file_watch`: invalid type: floating point `1.5`, expected u64"},
      {"set_file_watch", R"({"debounceSecs":"2"})",
       "invalid args `vaultPath` for command `set_file_watch`: command set_file_watch missing required key "
       "vaultPath"},
      {"unlock_sync", R"({"vaultPath":"/v","passphrase":"p","remember":"yes"})",
       "invalid args `remember` for command `unlock_sync`: invalid type: string \"yes\", expected a boolean"},
      {"save_sync_config", R"({"vaultPath":"/v","config":{"bucket":"b"}})",
       "invalid args `config` for command `save_sync_config`: missing field `account_id`"},
      {"save_sync_config",
       R"({"vaultPath":"/v","config":{"bucket":"b","account_id":"a","access_key_id":"k","secret_key":"s",)"
       R"("poll_interval_secs":-3}})",
       "invalid args `config` for command `save_sync_config`: invalid value: integer `-3`, expected u64"},
      {"save_sync_config", R"({"vaultPath":"/v","config":"b"})",
       "invalid args `config` for command `save_sync_config`: invalid type: string \"b\", expected struct "
       "SyncConfig"},
      // A wrong value anywhere is reported before a missing key; a null interval is no absent one.
      {"save_sync_config", R"({"vaultPath":"/v","config":{"bucket":"b","secret_key":5}})",
       "invalid args `config` for command `save_sync_config`: invalid type: integer `5`, expected a string"},
      {"save_sync_config", R"({"vaultPath":"/v","config":{"poll_interval_secs":null}})",
       "invalid args `config` for command `save_sync_config`: invalid type: null, expected u64"},
      {"save_sync_config", R"({"vaultPath":"/v","config":["b","a","k"]})",
       "invalid args `config` for command `save_sync_config`: invalid length 3, expected struct SyncConfig with 6 "
       "elements"},
      {"save_sync_config", R"({"vaultPath":"/v","config":["b","a","k","s",1,2,3]})",
       "invalid args `config` for command `save_sync_config`: invalid length 7, expected fewer elements in array"},
      // Task commands answer argument errors from their task.
      {"receive_pairing", R"({"vaultPath":"/v","ip":"10.0.0.2","port":70000,"token":"ABC123","passphrase":"p"})",
       "invalid args `port` for command `receive_pairing`: invalid value: integer `70000`, expected u16"},
      {"receive_pairing", R"({"vaultPath":"/v","port":70000})",
       "invalid args `ip` for command `receive_pairing`: command receive_pairing missing required key ip"},
      {"validate_r2_config", R"({"bucket":"b","accountId":"a","accessKeyId":"k"})",
       "invalid args `secretKey` for command `validate_r2_config`: command validate_r2_config missing required key "
       "secretKey"},
      {"sync_now", "{}", "invalid args `vaultPath` for command `sync_now`: command sync_now missing required key "
                         "vaultPath"},
      // Names are matched exactly.
      {"Init_vault", R"({"path":"/v"})", "Command Init_vault not found"},
      {"get_keychain_key", "{}", "Command get_keychain_key not found"},
      {"sync", "{}", "Command sync not found"},
      {"", "{}", "Command  not found"},
  };
  // A command that unexpectedly succeeds ends the test, while a wrong text is only recorded and
  // the remaining rows still run.
  for (const auto& c : cases) {
    const auto result = call(c.command, Json::parse(c.args));
    ASSERT_FALSE(result.ok()) << c.command << " " << c.args;
    EXPECT_EQ(result.error(), c.error) << c.command << " " << c.args;
  }
}

// Asks only that the arguments are accepted. A body may still fail for its own reasons, such as a
// vault that does not exist, and that counts as a pass.
TEST_F(DispatcherTest, ValidArgumentsReachTheBodyAndExtraKeysAreIgnored) {
  // Bodies that write get a vault of their own under the test's temporary folder.
  const std::filesystem::path vault =
      std::filesystem::path(::testing::TempDir()) / ("velmora-dispatch-" + std::to_string(::getpid()));
  // The config carries an unknown key and leaves out poll_interval_secs; neither may cause an
  // argument error.
  Json save_args = Json::parse(R"({"config":{"bucket":"b","account_id":"a","access_key_id":"k",)"
                               R"("secret_key":"s","unknown":1}})");
  // Set through the Json object and not pasted into the text, so that dump() escapes whatever the
  // temporary path contains.
  save_args["vaultPath"] = vault.string();
  // Needs a name of its own: calls keeps only a pointer into this string, which has to live until
  // the loop is done.
  const std::string save_text = save_args.dump();
  const std::pair<const char*, const char*> calls[] = {
      {"check_vault", R"({"path":"/v","extra":true})"},
      {"save_sync_config", save_text.c_str()},
      {"set_auto_sync", R"({"vaultPath":"/v","intervalSecs":18446744073709551615})"},
      // The largest port passes the check; nothing listens there on loopback, so the fetch fails at once.
      {"receive_pairing", R"({"vaultPath":"/v","ip":"127.0.0.1","port":65535,"token":"ABC123","passphrase":"p"})"},
      {"pick_folder", "null"},
  };
  // The interval 18446744073709551615 is 2^64 - 1, the largest u64, so it tests the upper end of
  // the range just as port 65535 does for u16.
  for (const auto& [name, args] : calls) {
    const auto result = call(name, Json::parse(args));
    if (!result.ok()) {
      // rfind with position 0 can match only at the start, so npos means that the error does not
      // begin with "invalid args".
      EXPECT_EQ(result.error().rfind("invalid args", 0), std::string::npos) << result.error();
    }
  }
  // Does no harm if no body created the folder: removing a path that does not exist is not an
  // error.
  std::filesystem::remove_all(vault);
}

// The empty payload would be an argument error for commands such as check_vault, so getting the
// window's refusal instead shows that the window is checked before the arguments are read. Task
// commands are refused in the same way.
TEST_F(DispatcherTest, TheFloatingWindowMayCallNoHostCommand) {
  for (const auto& name : host_.names()) {
    const auto result = call(name, Json::object(), kFloatingWindowLabel);
    ASSERT_FALSE(result.ok()) << name;
    EXPECT_EQ(result.error(), "Command " + name + " not allowed in window floating-capture");
  }
  // Names that are no command stay "not found" there too.
  EXPECT_EQ(call("nope", Json::object(), kFloatingWindowLabel).error(), "Command nope not found");
}

// Covers both states of the poller, with and without a wake signal; the answer is null in each.
// The two calls also show that a null payload and an empty object are both accepted.
TEST_F(DispatcherTest, TriggerSyncWakesTheWaitingPollerAndAnswersNull) {
  EXPECT_EQ(call("trigger_sync", nullptr).value(), Json(nullptr));  // no poller: nothing to wake
  auto signal = std::make_shared<Notification>();
  app_.states.get<SyncPollerState>().set_wake_signal(signal);
  EXPECT_EQ(call("trigger_sync", Json::object()).value(), Json(nullptr));
  // A timeout of zero leaves no time for a late wake-up: the notification must already have been
  // made when the command answered, and must be kept although nobody was waiting for it.
  EXPECT_EQ(signal->wait_for(CancelToken(), std::chrono::milliseconds(0)), Notification::WaitResult::Notified);
}

// Plays the pairing server with a stop sender that counts, so the test needs no network.
TEST_F(DispatcherTest, CancelPairingClearsTheOfferAndStopsItsServer) {
  EXPECT_EQ(call("cancel_pairing", Json::object()).value(), Json(nullptr));  // no offer: nothing happens
  auto& pairing = app_.states.get<PairingState>();
  int stops = 0;
  pairing.set_pairing_token("ABC123");
  (void)pairing.replace_server_stop(StopSender([&] { ++stops; }));
  EXPECT_EQ(call("cancel_pairing", Json::object()).value(), Json(nullptr));
  // Exactly one stop: the first call found no offer and had nothing to stop.
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(pairing.pairing_token());
  // The stop sender is taken out as well as used, so a later cancel finds none left.
  EXPECT_FALSE(pairing.take_server_stop());
}

// The name is in the platform table, not the host's, so this also covers the router's first lookup
// and a command that the floating window may call.
TEST_F(DispatcherTest, EventEmitReachesTheEventSinkFromEitherWindow) {
  EXPECT_EQ(call("event.emit", Json::parse(R"({"event":"shortcut-toggle","payload":{"on":true}})"),
                 kFloatingWindowLabel)
                .value(),
            Json(nullptr));
  EXPECT_TRUE(call("event.emit", Json::parse(R"({"event":"x","target":"floating-capture"})")).ok());
  const auto events = app_.events.events();
  // Must be an ASSERT, since the lines below index both events.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "shortcut-toggle");
  EXPECT_EQ(events[0].payload, Json::parse(R"({"on":true})"));
  // The second call gave no payload, which arrives as null.
  EXPECT_EQ(events[1].payload, Json(nullptr));
  EXPECT_EQ(events[1].target, "floating-capture");
}

// Uses dispatch_command directly because call() gives its payload away, and the test has to look
// at it afterwards. That works for unlock_sync, which is synchronous and leaves the call in place.
// receive_pairing moves its call into a task, so only its secret_keys are checked.
TEST_F(DispatcherTest, APassphraseIsZeroedInTheCallsPayloadOnceUsed) {
  for (const char* name : {"unlock_sync", "receive_pairing"})
    EXPECT_EQ(host_.find(name)->secret_keys, std::vector<std::string>{"passphrase"}) << name;
  // The first call has valid argument types and reaches the body; the second fails on remember.
  // The passphrase must be wiped in both cases.
  const std::pair<const char*, const char*> calls[] = {
      {"unlock_sync", R"({"vaultPath":"relative","passphrase":"a passphrase longer than fifteen","remember":false})"},
      {"unlock_sync", R"({"vaultPath":"relative","passphrase":"short","remember":"not a boolean"})"},
  };
  for (const auto& [name, args] : calls) {
    CommandCall c{kMainWindowLabel, name, Json::parse(args), Responder([](CommandResult) {})};
    ASSERT_TRUE(dispatch_command(host_, app_.handle, c));
    EXPECT_EQ(c.args["passphrase"], "") << args;
    // The other arguments stay as they were, so only the listed keys are wiped.
    EXPECT_EQ(c.args["vaultPath"], "relative") << args;
  }
  // Refused from a window that may not call it: zeroed all the same.
  CommandCall refused{kFloatingWindowLabel, "unlock_sync", Json::parse(R"({"passphrase":"p"})"),
                      Responder([](CommandResult) {})};
  ASSERT_TRUE(dispatch_command(host_, app_.handle, refused));
  // A refused command never runs, so this wipe comes from the refusal branch of dispatch_command.
  EXPECT_EQ(refused.args["passphrase"], "");

  // Scrubbing a value goes down through objects and arrays: each text becomes empty, while keys,
  // the number and the structure stay.
  Json nested = Json::parse(R"({"a":"secret","b":["x",{"c":"y"}],"n":1})");
  scrub_text_values(nested);
  EXPECT_EQ(nested, Json::parse(R"({"a":"","b":["",{"c":""}],"n":1})"));
}

// The call holds a copy of responder. trigger_sync is synchronous, so its answer has come by the
// time dispatch_command returns, and the later fail() through the original must not reach the sink
// again.
TEST_F(DispatcherTest, EachCallIsAnsweredExactlyOnce) {
  int answers = 0;
  Responder responder([&](CommandResult) { ++answers; });
  CommandCall c{kMainWindowLabel, "trigger_sync", Json::object(), responder};
  EXPECT_TRUE(dispatch_command(host_, app_.handle, c));
  responder.fail("late");
  EXPECT_EQ(answers, 1);
}

// First pins which host command is marked as having a secret answer, then uses a small table of
// its own to show that the mark reaches the sink.
TEST_F(DispatcherTest, AnAnswerHoldingASecretReachesTheBridgeMarkedSo) {
  for (const auto& name : host_.names())
    EXPECT_EQ(host_.find(name)->secret_result, name == "generate_pairing_payload") << name;

  // The two entries differ in the last field: offer sets secret_result to true after an empty list
  // of secret keys, and plain leaves both at their defaults.
  CommandTable table;
  table.add(CommandEntry{"offer", RunMode::Synchronous, {kMainWindowLabel},
                         [](const CommandContext&, const Arguments&) { return CommandResult(Json{{"qr", "key"}}); },
                         {}, true});
  table.add(CommandEntry{"plain", RunMode::Synchronous, {kMainWindowLabel},
                         [](const CommandContext&, const Arguments&) { return CommandResult(Json{{"n", "1"}}); }});
  for (const auto& [name, secret] : {std::pair{"offer", true}, std::pair{"plain", false}}) {
    // Starts empty so that a call without an answer differs from one answered with false; an empty
    // optional equals neither true nor false.
    std::optional<bool> told;
    CommandCall c{kMainWindowLabel, name, Json::object(), Responder([&](CommandResult, bool s) { told = s; })};
    ASSERT_TRUE(dispatch_command(table, app_.handle, c));
    EXPECT_EQ(told, secret) << name;
  }

}

}  // namespace
}  // namespace velmora
