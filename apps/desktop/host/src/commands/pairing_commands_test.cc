#include "commands/pairing_commands.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "app/shutdown.h"
#include "commands/background_stand_ins_for_test.h"
#include "commands/command_test_fixture.h"
#include "commands/sync_key_commands.h"
#include "files/temp_dir_for_test.h"
#include "crypto/master_key.h"
#include "crypto/sync_config_file.h"
#include "pairing/lan_address.h"
#include "pairing/pairing_endpoint.h"
#include "records/byte_codecs.h"
#include "records/command_results.h"
#include "records/pairing_records.h"
#include "records/sync_config.h"
#include "records/wrapped_key.h"
#include "store/r2_store.h"
#include "support/base64url_reference.h"
#include "support/intercepting_proxy.h"
#include "support/loopback_http_server.h"
#include "support/s3_test_server.h"
#include "support/stderr_watch.h"

// The three pairing commands through the real router and dispatcher, with two fake applications standing for two
// devices on one machine. Offers stay on loopback through the test-only setting.

namespace velmora {
namespace {

namespace fs = std::filesystem;

const std::string kPassphraseA = "offering device passphrase";
const std::string kPassphraseB = "joining device passphrase";
const std::string kSecretKey = "bucket-secret-access-key-Zq9";

// One device: a fake application, its vault folder and what it holds.
struct Device : RoutedFakeApp {
  Device(const files::TempDir& dir, std::string name) : dir(dir), name(std::move(name)), vault(dir / this->name) {}
  // The vault's files by vault-relative path.
  void write(const std::string& relative, const std::string& bytes) const { dir.write(name + "/" + relative, bytes); }
  std::string read(const std::string& relative) const { return dir.read(name + "/" + relative); }
  std::string path() const { return vault.string(); }
  fs::path velmora() const { return vault / ".velmora"; }
  std::optional<MasterKey> key() { return app.states.get<SyncKeyState>().copy_master_key(); }
  std::string key_hex() { return vault_sync::hex_encode(key().value().span()); }

  // Saves bucket settings and unlocks with a new master key.
  void set_up_sync(const std::string& bucket, const std::string& passphrase) {
    const Json config = {{"bucket", bucket}, {"account_id", "acct"}, {"access_key_id", "AKID"}, {"secret_key", kSecretKey}};
    ASSERT_TRUE(call("save_sync_config", {{"vaultPath", path()}, {"config", config}}).ok());
    const auto unlocked = call("unlock_sync", {{"vaultPath", path()}, {"passphrase", passphrase}, {"remember", false}});
    ASSERT_TRUE(unlocked.ok()) << unlocked.error();
  }
  CommandResult offer() { return call("generate_pairing_payload", {{"vaultPath", path()}}); }
  CommandResult receive(const std::string& ip, int port, const std::string& token,
                        const std::string& passphrase = kPassphraseB) {
    return call("receive_pairing",
                {{"vaultPath", path()}, {"ip", ip}, {"port", port}, {"token", token}, {"passphrase", passphrase}});
  }

  const files::TempDir& dir;
  const std::string name;
  fs::path vault;
};

// The answer of a GET /pair with `token` at an offer's address, or the connection error.
httplib::Result fetch_offer(const Json& offer, const std::string& token) {
  httplib::Client client(offer["ip"].get<std::string>(), offer["port"].get<int>());
  client.set_connection_timeout(2, 0);
  return client.Get("/pair?token=" + token);
}

class PairingCommands : public ::testing::Test {
 protected:
  // Offers stay on loopback, and so do the store requests of the passes that unlocks and pairings start in the
  // background: nothing listens at this port unless a test points the store at a server.
  PairingCommands() {
    setenv(vault_sync::kTestPairingLoopbackVariable, "1", 1);
    setenv(vault_sync::kTestEndpointVariable, "http://127.0.0.1:9", 1);
  }
  ~PairingCommands() override {
    unsetenv(vault_sync::kTestPairingLoopbackVariable);
    unsetenv(vault_sync::kTestEndpointVariable);
  }
  void TearDown() override {
    // Nothing secret ever reaches standard error: the keys, the bucket secret, the passphrases, the offers.
    std::vector<std::string> secrets = {kSecretKey, kPassphraseA, kPassphraseB};
    for (Device* device : {&a_, &b_}) {
      if (auto key = device->key()) secrets.push_back(vault_sync::hex_encode(key->span()));
    }
    secrets.insert(secrets.end(), offers_.begin(), offers_.end());
    stderr_.expect_none_of(secrets);
  }

  // Opens an offer on A and remembers its QR data for the stderr check.
  Json offer_from_a() {
    auto offer = a_.offer();
    EXPECT_TRUE(offer.ok()) << offer.error();
    if (!offer.ok()) return Json::object();
    offers_.push_back(offer.value()["qr_data"].get<std::string>());
    return offer.value();
  }

  vault_sync::testing::StderrWatch stderr_;
  const files::TempDir dir_;
  Device a_{dir_, "Vault A"};
  Device b_{dir_, "Vault B"};
  std::vector<std::string> offers_;
};

TEST_F(PairingCommands, AnOfferHandsItsPayloadOutOnceOnTheLanAddress) {
  a_.set_up_sync("notes-bucket", kPassphraseA);
  a_.write("inbox/one.md", "1");
  a_.write("notes/two.md", "2");
  const Json offer = offer_from_a();
  ASSERT_FALSE(offer.empty());

  std::vector<std::string> keys;
  for (const auto& [key, value] : offer.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"qr_data", "token", "ip", "port"}));
  EXPECT_EQ(offer["ip"], "127.0.0.1");
  const std::string token = offer["token"].get<std::string>();
  EXPECT_EQ(a_.app.states.get<PairingState>().pairing_token(), token);
  const std::string qr = offer["qr_data"].get<std::string>();
  EXPECT_EQ(offer.dump(), vault_sync::serialize_pairing_offer({qr, token, "127.0.0.1", offer["port"].get<std::uint16_t>()}));

  auto from_qr = vault_sync::pairing_payload_from_json(vault_sync::testing::decode_base64url_unpadded(qr));
  ASSERT_TRUE(from_qr.ok()) << from_qr.error();
  EXPECT_EQ(from_qr->masterKey, a_.key_hex());
  EXPECT_EQ(from_qr->r2, (vault_sync::PairingR2Config{"notes-bucket", "acct", "AKID", kSecretKey}));
  EXPECT_EQ(from_qr->vaultName, "Vault A");
  EXPECT_EQ(from_qr->noteCount, 2u);
  EXPECT_NEAR(static_cast<double>(from_qr->expiresAt), static_cast<double>(vault_sync::unix_seconds_now() + 600), 5);

  const auto served = fetch_offer(offer, token);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, vault_sync::serialize_pairing_payload_sorted(*from_qr));
  const auto again = fetch_offer(offer, token);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 410);
}

// The offering device hears when its code is spent, so the interface stops showing it as live.
TEST_F(PairingCommands, AUsedOfferIsReportedAndItsCodeCleared) {
  a_.set_up_sync("notes-bucket", kPassphraseA);
  const auto offer_status_events = [this] {
    std::vector<Json> seen;
    for (const auto& event : a_.app.events.events()) {
      if (event.name == "pairing-offer-status") seen.push_back(event.payload);
    }
    return seen;
  };
  const Json offer = offer_from_a();
  ASSERT_FALSE(offer.empty());
  const std::string token = offer["token"].get<std::string>();
  ASSERT_EQ(fetch_offer(offer, "WRONG2")->status, 404);
  EXPECT_TRUE(offer_status_events().empty()) << "a wrong code leaves the offer live";
  EXPECT_EQ(a_.app.states.get<PairingState>().pairing_token(), token);

  ASSERT_EQ(fetch_offer(offer, token)->status, 200);
  EXPECT_EQ(offer_status_events(), (std::vector<Json>{{{"status", "received"}, {"token", token}}}));
  EXPECT_FALSE(a_.app.states.get<PairingState>().pairing_token());

  // A newer offer's code is not cleared by the old one's end.
  const Json newer = offer_from_a();
  ASSERT_FALSE(newer.empty());
  for (int i = 0; i < vault_sync::PairingEndpointState::kWrongCodeLimit; ++i) ASSERT_TRUE(fetch_offer(newer, "WRONG2"));
  const std::string newer_token = newer["token"].get<std::string>();
  EXPECT_EQ(offer_status_events().back(), (Json{{"status", "closed"}, {"token", newer_token}}));
  EXPECT_FALSE(a_.app.states.get<PairingState>().pairing_token());
}

TEST_F(PairingCommands, RefusalsLeaveTheOpenOfferServed) {
  EXPECT_EQ(a_.offer().error(), "Unlock sync first before pairing.");  // locked and unconfigured: the key comes first
  a_.set_up_sync("notes-bucket", kPassphraseA);
  const Json open = offer_from_a();
  ASSERT_FALSE(open.empty());
  const fs::path settings = a_.velmora() / "sync-config.json";
  const std::string good = a_.read(".velmora/sync-config.json");

  const std::string trailing = good + " trailing";
  const struct {
    std::optional<std::string> settings;  // nothing: no settings file
    bool locked;
    std::string error;
  } cases[] = {
      {std::nullopt, false, "Configure sync before pairing."},
      {std::string("\xff\xfe{}"), false, "Configure sync before pairing."},
      {trailing, false, vault_sync::sync_config_from_json(trailing).error()},
      {std::nullopt, true, "Unlock sync first before pairing."},
  };
  const auto key = a_.key();
  for (const auto& c : cases) {
    fs::remove(settings);
    if (c.settings) a_.write(".velmora/sync-config.json", *c.settings);
    if (c.locked) a_.app.states.get<SyncKeyState>().clear_master_key();
    EXPECT_EQ(a_.offer().error(), c.error);
    EXPECT_EQ(a_.app.states.get<PairingState>().pairing_token(), open["token"].get<std::string>());
    const auto wrong = fetch_offer(open, "WRONG2");
    ASSERT_TRUE(wrong) << "the open offer's server stopped";
    EXPECT_EQ(wrong->status, 404);
    a_.app.states.get<SyncKeyState>().set_master_key(*key);
  }
  const auto served = fetch_offer(open, open["token"].get<std::string>());
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
}

TEST_F(PairingCommands, ASecondOfferStopsTheFirstAndCancelStopsTheSecond) {
  a_.set_up_sync("notes-bucket", kPassphraseA);
  const Json first = offer_from_a();
  const Json second = offer_from_a();
  ASSERT_FALSE(first.empty() || second.empty());
  EXPECT_EQ(fetch_offer(first, first["token"].get<std::string>()).error(), httplib::Error::Connection);
  EXPECT_EQ(a_.app.states.get<PairingState>().pairing_token(), second["token"].get<std::string>());
  const auto wrong = fetch_offer(second, first["token"].get<std::string>());
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 404);

  EXPECT_EQ(a_.call("cancel_pairing", Json::object()).value(), Json(nullptr));
  EXPECT_EQ(fetch_offer(second, second["token"].get<std::string>()).error(), httplib::Error::Connection);
  EXPECT_FALSE(a_.app.states.get<PairingState>().pairing_token());
  EXPECT_EQ(a_.call("cancel_pairing", Json::object()).value(), Json(nullptr));

  // Cancelled at once after it opened, an offer hands nothing out either.
  const Json third = offer_from_a();
  EXPECT_EQ(a_.call("cancel_pairing", Json::object()).value(), Json(nullptr));
  EXPECT_EQ(fetch_offer(third, third["token"].get<std::string>()).error(), httplib::Error::Connection);
}

// A connection to the loopback port `port` that stops waiting for data after `wait` seconds; -1 when refused.
int connect_to_offer(int port, int wait = 30) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  const timeval limit{wait, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  return fd;
}

TEST_F(PairingCommands, ClosingTheProgramEndsAnOfferAtOnceWhilePeersDripAndFlood) {
  a_.set_up_sync("notes-bucket", kPassphraseA);
  const Json offer = offer_from_a();
  ASSERT_FALSE(offer.empty());
  const int port = offer["port"].get<int>();
  // Peers that began a request and send no more of it, and one that sends header lines without end.
  std::vector<int> dripping;
  for (int i = 0; i < 20; ++i) {
    dripping.push_back(connect_to_offer(port));
    ASSERT_GE(dripping.back(), 0);
    ASSERT_EQ(::send(dripping.back(), "GET /pair?tok", 13, MSG_NOSIGNAL), 13);
  }
  std::atomic<bool> done{false};
  std::thread drip([&] {  // a byte on each now and then, never the whole request
    while (!done) {
      for (const int fd : dripping) (void)::send(fd, "e", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  std::thread flooding([&] {
    const std::string line = "X-Fill: " + std::string(8000, 'x') + "\r\n";
    while (!done) {
      const int fd = connect_to_offer(port, 2);
      if (fd < 0) continue;
      if (::send(fd, "GET /pair HTTP/1.1\r\n", 20, MSG_NOSIGNAL) == 20)
        while (!done && ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) > 0) {
        }
      ::close(fd);
    }
  });

  auto closed = std::async(std::launch::async, [this] { shut_down_background_work(a_.app.handle); });
  const bool ended = closed.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  done = true;
  flooding.join();
  drip.join();
  ASSERT_TRUE(ended) << "the program did not close while peers kept at its offer";
  for (const int fd : dripping) {
    char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, 0);
    EXPECT_TRUE(n == 0 || (n < 0 && errno == ECONNRESET)) << "a waiting connection was left open";
    ::close(fd);
  }
  EXPECT_LT(connect_to_offer(port), 0) << "the offer's port still takes connections";
}

TEST_F(PairingCommands, TheJoiningDeviceGetsTheOfferingDevicesKeyAndSettings) {
  a_.set_up_sync("notes-bucket", kPassphraseA);
  const Json offer = offer_from_a();
  ASSERT_FALSE(offer.empty());
  const std::string token = offer["token"].get<std::string>();
  const std::string ip = offer["ip"].get<std::string>();
  const int port = offer["port"].get<int>();
  std::string typed = token;
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(b_.receive(ip, port, typed).error(), "Invalid pairing token.");
  EXPECT_FALSE(fs::exists(b_.velmora())) << "a refused fetch changes nothing";

  ASSERT_EQ(b_.receive(ip, port, token).value(), Json(nullptr));
  EXPECT_EQ(b_.key_hex(), a_.key_hex());
  EXPECT_EQ(vault_sync::unwrap_master_key(kPassphraseB,
                                         vault_sync::wrapped_key_from_json(b_.read(".velmora/sync.key")).value())
                .value(),
            b_.key().value());
  EXPECT_EQ(b_.read(".velmora/sync-config.json"),
            vault_sync::serialize_sync_config({"notes-bucket", "acct", "AKID", kSecretKey, 5, 2}));
  EXPECT_EQ(b_.receive(ip, port, token).error(), "Pairing code already used or expired.");
}

// A fixture whose devices' stores reach a fresh bucket on the moto server that CTest started.
template <class Base>
class OnMoto : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    auto server = vault_sync::testing::started_server("moto");
    ASSERT_TRUE(server.ok()) << server.error().display();
    server_ = *server;
    auto bucket = vault_sync::testing::create_bucket(server_, "pairing");
    ASSERT_TRUE(bucket.ok()) << bucket.error().display();
    bucket_ = *bucket;
    reach_store_at(server_.endpoint);
  }
  // Where the commands send their store requests: the server itself, or a proxy in front of it.
  static void reach_store_at(const std::string& endpoint) {
    setenv(vault_sync::kTestEndpointVariable, endpoint.c_str(), 1);
  }

  vault_sync::testing::S3TestServer server_;
  std::string bucket_;
};

using PairingCommandsOnMoto = OnMoto<PairingCommands>;

TEST_F(PairingCommandsOnMoto, TheJoinedDeviceSyncsTheOfferingVault) {
  a_.set_up_sync(bucket_, kPassphraseA);
  a_.write("inbox/from-a.md", "# Written on A\n");
  const auto uploaded = a_.call("sync_now", {{"vaultPath", a_.path()}});
  ASSERT_TRUE(uploaded.ok()) << uploaded.error();

  const Json offer = offer_from_a();
  ASSERT_FALSE(offer.empty());
  ASSERT_EQ(b_.receive(offer["ip"].get<std::string>(), offer["port"].get<int>(), offer["token"].get<std::string>())
                .value(),
            Json(nullptr));
  // Asked after any pass that the pairing started in the background, a pass has the note there.
  const auto pass = b_.call("sync_now", {{"vaultPath", b_.path()}});
  ASSERT_TRUE(pass.ok()) << pass.error();
  EXPECT_EQ(b_.read("inbox/from-a.md"), "# Written on A\n");
}

// The pairing restarts B's background sync under the received key and settings: without anyone asking, B's
// poller fetches A's vault and sends B's own note up, where A finds it.
TEST_F(PairingCommandsOnMoto, TheJoinedDevicesBackgroundSyncRunsUnderTheReceivedKey) {
  a_.set_up_sync(bucket_, kPassphraseA);
  stop_background_sync(a_.app.handle);  // A syncs only when asked below
  a_.write("inbox/from-a.md", "# Written on A\n");
  ASSERT_TRUE(a_.call("sync_now", {{"vaultPath", a_.path()}}).ok());
  b_.write("inbox/from-b.md", "# Written on B\n");

  const Json offer = offer_from_a();
  ASSERT_FALSE(offer.empty());
  ASSERT_EQ(b_.receive(offer["ip"].get<std::string>(), offer["port"].get<int>(), offer["token"].get<std::string>())
                .value(),
            Json(nullptr));
  EXPECT_TRUE(b_.app.states.get<SyncPollerState>().wake_signal()) << "no poller runs on B";
  for (int i = 0; i < 300 && !fs::exists(b_.vault / "inbox" / "from-a.md"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(b_.read("inbox/from-a.md"), "# Written on A\n");
  for (const auto& event : b_.app.events.events()) {
    if (event.name == "sync-poll-status") EXPECT_NE(event.payload["status"], "error") << event.payload.dump();
  }
  for (int i = 0; i < 300 && !fs::exists(a_.vault / "inbox" / "from-b.md"); ++i) {
    ASSERT_TRUE(a_.call("sync_now", {{"vaultPath", a_.path()}}).ok());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(a_.read("inbox/from-b.md"), "# Written on B\n");
}

// An offering device that answers as each test scripts it.
class ReceivePairing : public PairingCommands {
 protected:
  void SetUp() override {
    endpoint_.routes().Get("/pair", [this](const httplib::Request& request, httplib::Response& response) {
      ++requests_;
      seen_token_ = request.get_param_value("token");
      response.status = status_;
      response.set_content(body_, "application/json");
    });
    endpoint_.start();
  }
  void answer(int status, const vault_sync::PairingPayload& payload) {
    status_ = status;
    body_ = vault_sync::serialize_pairing_payload_sorted(payload);
  }
  CommandResult receive(const std::string& token = "ABC234") { return b_.receive("127.0.0.1", endpoint_.port(), token); }

  // An earlier configuration of B: key file, sync state, settings, a key in memory and a remembered one.
  void give_b_an_earlier_configuration() {
    b_.set_up_sync("old-bucket", "old passphrase");
    b_.write(".velmora/sync-state.json", "{}");
    b_.app.credentials.plant("velmora-sync", b_.path(), b_.key_hex());
  }

  const std::string received_hex_ = std::string(64, '7');
  const vault_sync::PairingPayload payload_{1, received_hex_, {"new-bucket", "acct2", "AK2", kSecretKey}, "Vault A", 2,
                                            vault_sync::unix_seconds_now() + 600};
  vault_sync::testing::LoopbackHttpServer endpoint_;
  int status_ = 200;
  std::string body_;
  std::atomic<int> requests_{0};
  std::string seen_token_;
};

TEST_F(ReceivePairing, EveryFailureBeforeTheFilesChangesNothing) {
  give_b_an_earlier_configuration();
  const auto old_key = b_.key();
  const std::string old_key_file = b_.read(".velmora/sync.key");
  const auto with_key = [this](std::string hex) {
    auto p = payload_;
    p.masterKey = std::move(hex);
    return p;
  };
  const struct {
    int status;
    vault_sync::PairingPayload payload;
    std::string body_override;  // sent instead of the payload when not empty
    std::string error;
  } cases[] = {
      {404, payload_, R"({"error":"invalid token"})", "Invalid pairing token."},
      {410, payload_, R"({"error":"expired"})", "Pairing code already used or expired."},
      {204, payload_, "", "Pairing server returned HTTP 204."},
      {500, payload_, "", "Pairing server returned HTTP 500."},
      {200, payload_, R"({"v":1,"masterKey":"00","r2":{"bucket":"b","accountId":"a","accessKeyId":"k","secretKey":"s"},)"
                      R"("vaultName":"V","expiresAt":1})", "error decoding response body"},
      {200, with_key(std::string(63, '7')), "", "Invalid master key in pairing payload."},
      {200, with_key(std::string(62, '7') + "g7"), "", "Invalid master key in pairing payload."},
      {200, with_key(std::string(62, '7')), "", "Pairing payload contains unexpected master key length."},
      {200, with_key(std::string(66, '7')), "", "Pairing payload contains unexpected master key length."},
  };
  for (const auto& c : cases) {
    answer(c.status, c.payload);
    if (!c.body_override.empty() || c.status == 204) body_ = c.body_override;
    EXPECT_EQ(receive().error(), c.error) << c.status << " " << body_;
    EXPECT_EQ(b_.key(), old_key);
    EXPECT_EQ(b_.read(".velmora/sync.key"), old_key_file);
    EXPECT_TRUE(fs::exists(b_.velmora() / "sync-state.json"));
    EXPECT_EQ(vault_sync::read_sync_config(b_.vault)->bucket, "old-bucket");
    EXPECT_TRUE(b_.app.credentials.peek("velmora-sync", b_.path()).has_value());
  }
}

TEST_F(ReceivePairing, AcceptsWhatOnlyTheOfferingEndpointChecks) {
  auto upper = payload_;
  upper.masterKey = std::string(32, 'A') + std::string(32, 'b');
  upper.v = 2;
  upper.expiresAt = 1;
  answer(200, upper);
  ASSERT_EQ(receive().value(), Json(nullptr));  // a vault without .velmora gets the folder and both files
  EXPECT_EQ(b_.key_hex(), std::string(32, 'a') + std::string(32, 'b'));
  EXPECT_TRUE(fs::exists(b_.velmora() / "sync.key"));
  EXPECT_EQ(vault_sync::read_sync_config(b_.vault)->bucket, "new-bucket");
}

TEST_F(ReceivePairing, ReplacesAnEarlierConfigurationAndForgetsItsRememberedKey) {
  give_b_an_earlier_configuration();
  const auto tasks = start_background_stand_ins(b_.app);
  answer(200, payload_);
  ASSERT_EQ(receive().value(), Json(nullptr));
  EXPECT_EQ(b_.key_hex(), received_hex_);
  const auto wrapped = vault_sync::wrapped_key_from_json(b_.read(".velmora/sync.key"));
  EXPECT_EQ(vault_sync::hex_encode(vault_sync::unwrap_master_key(kPassphraseB, wrapped.value()).value().span()), received_hex_);
  EXPECT_FALSE(fs::exists(b_.velmora() / "sync-state.json"));
  EXPECT_EQ(vault_sync::read_sync_config(b_.vault).value(),
            (vault_sync::SyncConfig{"new-bucket", "acct2", "AK2", kSecretKey, 5, 2}));
  EXPECT_FALSE(b_.app.credentials.peek("velmora-sync", b_.path()).has_value());
  // The earlier tasks were stopped; the ones the received settings start are background sync's own.
  EXPECT_TRUE(background_stand_ins_ended(tasks));
}

TEST_F(ReceivePairing, AFolderInPlaceOfAFileKeepsTheOldKeyAndLeavesSyncStopped) {
  for (const char* blocked : {"sync.key", "sync-state.json"}) {
    give_b_an_earlier_configuration();
    const auto old_key = b_.key();
    fs::remove(b_.velmora() / blocked);
    b_.write(std::string(".velmora/") + blocked + "/inside", "x");
    const auto tasks = start_background_stand_ins(b_.app);
    answer(200, payload_);
    EXPECT_EQ(receive().error(), "Is a directory") << blocked;
    EXPECT_EQ(b_.key(), old_key) << blocked;
    EXPECT_TRUE(fs::is_directory(b_.velmora() / blocked)) << blocked;
    EXPECT_TRUE(background_stand_ins_stopped(b_.app, tasks)) << blocked;
    fs::remove_all(b_.velmora());
  }
}

TEST_F(ReceivePairing, ACredentialStoreFailureIsOneLineAndPairingGoesOn) {
  give_b_an_earlier_configuration();
  (void)stderr_.take();
  b_.app.credentials.fail_with("Platform secure storage failure: locked");
  answer(200, payload_);
  ASSERT_EQ(receive().value(), Json(nullptr));
  EXPECT_EQ(stderr_.take(), "[keychain] delete failed: Platform secure storage failure: locked\n");
  EXPECT_EQ(b_.key_hex(), received_hex_);
}

// Joining a vault that holds its own starter notes: the ones never touched go before the first pass, so the
// offering device's notes arrive once each; a starter note the user changed stays for the usual merge rules.
TEST_F(ReceivePairing, RemovesTheStarterNotesStillAsSeeded) {
  b_.write("feed/seed-001.md", "seeded capture");
  b_.write("insights/seed-insight-001.md", "changed by the user");
  b_.write("insights/mine.md", "the user's own note");
  b_.write(".velmora/starter-notes.json",
           R"({"files": {"feed/seed-001.md": "seeded capture", "insights/seed-insight-001.md": "seeded insight"}})");
  answer(200, payload_);
  ASSERT_EQ(receive().value(), Json(nullptr));
  EXPECT_FALSE(fs::exists(b_.vault / "feed" / "seed-001.md"));
  EXPECT_EQ(b_.read("insights/seed-insight-001.md"), "changed by the user");
  EXPECT_EQ(b_.read("insights/mine.md"), "the user's own note");
  EXPECT_FALSE(fs::exists(b_.velmora() / "starter-notes.json"));
}

TEST_F(ReceivePairing, RefusesABadAddressOrVaultPathWithoutARequest) {
  answer(200, payload_);
  for (const std::string ip : {"", "127.0.0.1:80", "127.0.0.1/pair?token=X#", "user@127.0.0.1", "[::1"}) {
    EXPECT_EQ(b_.receive(ip, endpoint_.port(), "ABC234").error(), "Could not reach pairing server: invalid address")
        << ip;
  }
  b_.vault = "relative/vault";
  EXPECT_EQ(b_.receive("127.0.0.1", endpoint_.port(), "ABC234").error(), kRelativeVaultPath);
  EXPECT_EQ(requests_.load(), 0);
}

TEST_F(ReceivePairing, TheCodeTravelsAsOneQueryValue) {
  answer(404, payload_);
  for (const std::string token : {"AB&C#D", "A=B+C"}) {
    (void)receive(token);
    EXPECT_EQ(seen_token_, token);
  }
}

using ReceivePairingOnMoto = OnMoto<ReceivePairing>;

// A pass of B's under its earlier settings is under way, held at its first shard write, when the pairing arrives:
// the files change only once that pass has ended and saved its state, so its state never lands beside the
// received key and settings.
TEST_F(ReceivePairingOnMoto, TheFilesChangeOnlyAfterAPassUnderWayHasEnded) {
  vault_sync::testing::InterceptingProxy proxy(server_.endpoint);
  reach_store_at(proxy.endpoint());
  b_.set_up_sync(bucket_, "old passphrase");
  stop_background_sync(b_.app.handle);  // the held pass is the one asked for below
  b_.write("inbox/on-b.md", "# Written on B\n");
  const std::string old_key_file = b_.read(".velmora/sync.key");
  auto received_payload = payload_;
  received_payload.r2.bucket = bucket_;
  answer(200, received_payload);

  // Nothing may end the test between the hold and the release: the pass would wait at the proxy for good.
  proxy.hold_next_shard_put();
  auto pass = std::async(std::launch::async, [this] { return b_.call("sync_now", {{"vaultPath", b_.path()}}); });
  EXPECT_TRUE(proxy.wait_until_held(30));
  auto received = std::async(std::launch::async, [this] { return receive(); });
  const SyncLock& lock = b_.app.states.get<SyncKeyState>().sync_lock;
  for (int i = 0; i < 3000 && lock.waiting() == 0; ++i) {
    if (received.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) break;
  }
  EXPECT_EQ(lock.waiting(), 1u) << "the pairing did not wait for the pass";
  EXPECT_EQ(b_.read(".velmora/sync.key"), old_key_file);
  EXPECT_EQ(vault_sync::read_sync_config(b_.vault)->access_key_id, "AKID");
  proxy.release();

  const auto passed = pass.get();
  ASSERT_TRUE(passed.ok()) << passed.error();
  EXPECT_GE(passed.value()["uploaded"].get<int>(), 1);
  ASSERT_EQ(received.get().value(), Json(nullptr));
  EXPECT_FALSE(fs::exists(b_.velmora() / "sync-state.json")) << "the earlier pass saved its state after the pairing";
  EXPECT_EQ(b_.key_hex(), received_hex_);
  EXPECT_EQ(vault_sync::read_sync_config(b_.vault).value(),
            (vault_sync::SyncConfig{bucket_, "acct2", "AK2", kSecretKey, 5, 2}));
}

}  // namespace
}  // namespace velmora
