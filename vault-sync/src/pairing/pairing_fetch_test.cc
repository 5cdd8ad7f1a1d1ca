#include "pairing/pairing_fetch.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/loopback_http_server.h"
#include "support/stderr_watch.h"
#include "support/time_bound.h"

namespace vault_sync {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;

const PairingPayload kPayload{1, std::string(64, 'e'), {"bkt", "acct", "AKID", "FETCHED-SECRET"}, "Vault", 3, 99};

// An offering device that answers as each test scripts it.
class PairingFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records the token as the server decoded it, and the number of query parameters, before the
    // scripted answer. A test must set script_ before it fetches, since calling an empty
    // std::function throws.
    server_.routes().Get("/pair", [this](const httplib::Request& request, httplib::Response& response) {
      seen_token_ = request.get_param_value("token");
      seen_query_params_ = request.params.size();
      script_(response);
    });
    server_.start();
  }
  void TearDown() override {
    // Set before the stop, so that a handler still holding back its body can finish.
    release_ = true;
    server_.stop();
    // Runs after each test of this fixture, so refusals and broken bodies are checked for leaked
    // keys as well as the successful fetch.
    stderr_.expect_none_of({kPayload.masterKey, kPayload.r2.secretKey});
  }

  Result<PairingPayload, std::string> fetch(std::string_view token = "ABC234", PairingFetchOptions options = {}) {
    return fetch_pairing_payload("127.0.0.1", static_cast<std::uint16_t>(server_.port()), token, options);
  }
  void answer(int status, std::string body) {
    // Status and body are captured by value, because the handler runs after this function has
    // returned.
    script_ = [status, body](httplib::Response& response) {
      response.status = status;
      response.set_content(body, "application/json");
    };
  }

  testing::StderrWatch stderr_;
  LoopbackHttpServer server_;
  std::function<void(httplib::Response&)> script_;
  std::string seen_token_;
  std::size_t seen_query_params_ = 0;
  // Atomic because the test's thread sets it while a server thread polls it.
  std::atomic<bool> release_{false};
};

TEST_F(PairingFetchTest, ReadsThePayloadOfA200) {
  answer(200, serialize_pairing_payload_sorted(kPayload));
  auto fetched = fetch();
  ASSERT_TRUE(fetched.ok()) << fetched.error();
  EXPECT_EQ(*fetched, kPayload);
  EXPECT_EQ(seen_token_, "ABC234");
}

TEST_F(PairingFetchTest, EachRefusalHasItsOwnText) {
  const std::string big_refusal(200 * 1024, 'x');  // a refusal is decided by its status, never by its body
  const struct {
    int status;
    std::string body;
    std::string error;
  } cases[] = {
      {404, R"({"error":"invalid token"})", "Invalid pairing token."},
      {404, big_refusal, "Invalid pairing token."},
      {410, R"({"error":"expired"})", "Pairing code already used or expired."},
      {204, "", "Pairing server returned HTTP 204."},
      {500, "oops", "Pairing server returned HTTP 500."},
      {302, "", "Pairing server returned HTTP 302."},
      {200, R"({"v":1,"masterKey":"00","r2":{"bucket":"b","accountId":"a","accessKeyId":"k","secretKey":"s"},)"
            R"("vaultName":"V","expiresAt":1})",
       "error decoding response body"},
      {200, "not json", "error decoding response body"},
  };
  // The 200 KiB refusal is larger than the default body limit of 64 KiB and must still give the
  // plain 404 text. The first 200 case is well-formed JSON that is no valid payload, so parsing
  // alone is not enough.
  for (const auto& c : cases) {
    answer(c.status, c.body);
    auto fetched = fetch();
    ASSERT_FALSE(fetched.ok()) << c.status;
    EXPECT_EQ(fetched.error(), c.error) << c.status;
  }
}

TEST_F(PairingFetchTest, AnOversizedOrStalledBodyIsUnreadable) {
  std::string oversized = serialize_pairing_payload_sorted(kPayload);
  // The padding goes in before the closing brace, so the text stays valid JSON. Its 64 KiB of
  // filler alone equals the default limit, and the rest puts the body over it.
  oversized.insert(oversized.size() - 1, ",\"pad\":\"" + std::string(64 * 1024, 'p') + "\"");
  answer(200, oversized);
  EXPECT_EQ(fetch().error(), "error decoding response body");

  script_ = [this](httplib::Response& response) {
    response.status = 200;
    // Promises 1,000 bytes, sends the first 7 and then holds the connection open until TearDown
    // sets release_, so only the client's deadline can end the fetch.
    response.set_content_provider(1000, "application/json", [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("{\"v\":1,", 7);
      while (!release_) std::this_thread::sleep_for(20ms);
      return false;
    });
  };
  PairingFetchOptions quick;
  quick.total_timeout = 1s;
  const auto start = std::chrono::steady_clock::now();
  const std::string error = fetch("ABC234", quick).error();
  EXPECT_TRUE(error.starts_with("error decoding response body: ") && error.find("timed out") != std::string::npos)
      << error;
  // The bound is far above the 1 s deadline, to allow for a slow machine while still catching a
  // fetch that hangs.
  EXPECT_TRUE(
      testing::took_less_than("a 1 s time limit on a stalled body", std::chrono::steady_clock::now() - start, 10s));
}

// An offering device that answers a byte a second, for as long as the joining device keeps listening: `opening`
// at once, then the bytes of `drip` one each second (over and over), over a connection of its own on 127.0.0.1.
class DrippingServer {
 public:
  // Port 0 lets the system pick a free port, which getsockname reads back. The socket listens
  // before the thread starts, so a client can connect before accept is reached. `drip` must not be
  // empty, as its size is the divisor that wraps the index.
  DrippingServer(std::string opening, std::string drip) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, opening = std::move(opening), drip = std::move(drip)] {
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      char request[4096];
      (void)::recv(connection, request, sizeof request, 0);
      // An empty opening sends 0 bytes, which is still success, hence >= 0. MSG_NOSIGNAL turns a
      // connection the client has closed into an error that ends the loop, instead of a SIGPIPE
      // that would kill the test.
      bool open = ::send(connection, opening.data(), opening.size(), MSG_NOSIGNAL) >= 0;
      for (std::size_t at = 0; open && !done_; at = (at + 1) % drip.size()) {
        std::this_thread::sleep_for(1s);
        open = ::send(connection, &drip[at], 1, MSG_NOSIGNAL) == 1;
      }
      ::close(connection);
    });
  }
  // The flag ends the drip after at most about a second of sleep, and the shutdown wakes a thread
  // still waiting in accept. The listener is closed only after the join, so the thread never uses
  // a closed descriptor.
  ~DrippingServer() {
    done_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// The status line has 17 bytes and so needs about 17 s, well past the 3 s deadline: no answer has
// arrived, and the device counts as unreachable. In the second case the headers arrive at once and
// the body breaks off, which is a decoding error.
TEST(PairingFetch, ADeviceThatAnswersAByteASecondMeetsTheDeadline) {
  const struct {
    const char* what;
    std::string opening;
    std::string drip;
    const char* error_start;
  } cases[] = {
      {"its status line", "", "HTTP/1.1 200 OK\r\n", "Could not reach pairing server: "},
      {"its body", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{", " ",
       "error decoding response body: "},
  };
  for (const auto& c : cases) {
    DrippingServer server(c.opening, c.drip);
    PairingFetchOptions options;
    options.total_timeout = 3s;
    const auto start = std::chrono::steady_clock::now();
    const auto fetched = fetch_pairing_payload("127.0.0.1", server.port(), "ABC234", options);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(fetched.ok()) << c.what;
    EXPECT_TRUE(fetched.error().starts_with(c.error_start)) << fetched.error();
    EXPECT_NE(fetched.error().find("timed out"), std::string::npos) << fetched.error();
    EXPECT_TRUE(testing::took_less_than(std::string("a 3 s deadline on a device dripping ") + c.what, took, 30s));
  }
}

// Sent unescaped, & would start a second parameter, # would end the query and + would be read as a
// space. The count of parameters catches a split that the token alone might not show.
TEST_F(PairingFetchTest, TheTokenTravelsAsOneQueryValue) {
  answer(404, "{}");
  for (const std::string token : {"AB&C#D", "A=B+C", "caf\xC3\xA9 x", "../x?y"}) {
    (void)fetch(token);
    EXPECT_EQ(seen_token_, token);
    EXPECT_EQ(seen_query_params_, 1u) << token;
  }
}

TEST_F(PairingFetchTest, NoProxyIsUsed) {
  answer(200, serialize_pairing_payload_sorted(kPayload));
  // Both spellings point at a port where no proxy is expected to listen, so a fetch that obeyed
  // either would fail. They are removed before the check, as they affect the whole process.
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  setenv("HTTP_PROXY", "http://127.0.0.1:9", 1);
  auto fetched = fetch();
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  EXPECT_TRUE(fetched.ok()) << fetched.error();
}

TEST(PairingFetch, NothingListeningIsUnreachable) {
  auto fetched = fetch_pairing_payload("127.0.0.1", 9, "ABC234");
  ASSERT_FALSE(fetched.ok());
  // Only the prefix and the address are compared, because the rest is the HTTP client's own
  // wording.
  EXPECT_EQ(fetched.error().rfind("Could not reach pairing server: ", 0), 0u) << fetched.error();
  EXPECT_NE(fetched.error().find("127.0.0.1"), std::string::npos) << fetched.error();
}

TEST(PairingFetch, RefusesWhatIsNoAddressWithoutARequest) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"192.168.1.5", "192.168.1.5"},
      {"::1", "[::1]"},
      {"[fe80::1]", "[fe80::1]"},
      {"my-laptop.local", "my-laptop.local"},
      {"localhost", "localhost"},
      {"", std::nullopt},
      {"192.168.1.5:80", std::nullopt},
      {"1.2.3", std::nullopt},
      {"256.1.1.1", std::nullopt},
      {"host/path", std::nullopt},
      {"user@host", std::nullopt},
      {"a b", std::nullopt},
      {"http://x", std::nullopt},
      {"[::1", std::nullopt},
      {"fe80::1%eth0", std::nullopt},
      {"-bad.example", std::nullopt},
      {"bad-.example", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
  };
  for (const auto& [ip, host] : cases) {
    EXPECT_EQ(pairing_url_host(ip), host) << ip;
    // For each refused address, the whole fetch must fail with the fixed text, which it returns
    // before a client is even created.
    if (!host) {
      EXPECT_EQ(fetch_pairing_payload(ip, 80, "ABC234").error(), "Could not reach pairing server: invalid address");
    }
  }
}

}  // namespace
}  // namespace vault_sync
