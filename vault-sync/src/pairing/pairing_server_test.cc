/*
 * Runs a real pairing server on the loopback interface and talks to it over HTTP and raw TCP,
 * checking the answers, the port's state and the moment the payload is dropped. The base fixture
 * owns the server, the thread that runs it and a fake clock the server reads; the derived fixture
 * adds a recorder for the callback that reports the offer as used. A test starts the server, sends
 * requests and inspects the endpoint's state. Teardown stops the server before it joins the
 * thread, and only then searches stderr for secrets.
 */
#include "pairing/pairing_server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "pairing/lan_address.h"
#include "pairing/pairing_payload.h"
#include "support/stderr_watch.h"

namespace vault_sync {
namespace {

using namespace std::chrono_literals;

// Counted in the fake clock's unit: the clock starts 600 below this, and tests pass the expiry by
// storing kExpiresAt + 1.
constexpr std::int64_t kExpiresAt = 1'700'000'600;
const PairingPayload kPayload{1, std::string(64, 'c'), {"bkt", "acct", "AKID", "SECRET-ACCESS"}, "Vault", 3, kExpiresAt};
// Matched case-sensitively: the route test sends it in lower case and expects a 404.
const std::string kCode = "QRS567";

// A connection of the test's own to the server, for requests no well-behaved client sends.
class RawConnection {
 public:
  // A failed connect does not throw; it is kept in connected_, so that a test can assert on it
  // with its own message.
  RawConnection(const std::string& address, std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    const timeval limit{30, 0};  // only a broken server makes a read wait this long
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  // False once the server no longer takes what is sent.
  bool send(std::string_view bytes) const {
    // Without MSG_NOSIGNAL, writing to a connection the server has already cut would raise SIGPIPE
    // and end the whole test process. A partial write counts as a failure too.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // What the server sends until it closes the connection; nullopt when it has not closed it within the limit.
  std::optional<std::string> read_until_closed() const {
    std::string got;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n > 0) {
        got.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno == ECONNRESET) {
        // A reset counts as a close: TCP may send one when the server closes with bytes still
        // unread. Whatever arrived before it is returned.
        return got;
      } else if (errno != EINTR) {
        // A read that outlasts SO_RCVTIMEO fails with EAGAIN or EWOULDBLOCK and ends here, while
        // an interrupted read goes round the loop again.
        return std::nullopt;
      }
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

class PairingServerTest : public ::testing::Test {
 protected:
  // Has to be set before a test starts its server, which is then expected to bind to 127.0.0.1.
  void SetUp() override { setenv(kTestPairingLoopbackVariable, "1", 1); }
  void TearDown() override {
    // The stop must come before the join, or run() would go on serving and the join would wait for
    // it. server_ is null when starting failed, and serving_ is not joinable when a test has
    // already joined it.
    if (server_) server_->stop();
    if (serving_.joinable()) serving_.join();
    unsetenv(kTestPairingLoopbackVariable);
    // Searched after the join, so that what the serving thread wrote up to its end is covered as
    // well.
    stderr_.expect_none_of({kPayload.masterKey, kPayload.r2.secretKey, encode_pairing_payload(kPayload)});
  }

  // Starts an offer's server on loopback and serves it on a thread of the test's.
  void start(PairingServerOptions options = {}) {
    // The lambda holds its own reference to the clock, so the clock lives as long as the server
    // may ask it. It is atomic because a test moves it while server threads read it.
    options.clock = [now = now_] { return now->load(); };
    // Short, so that the test of the expiry timer sees the wipe soon after it moves the clock.
    options.expiry_check_interval = 20ms;
    auto started = start_pairing_server(kPayload, kCode, std::move(options));
    ASSERT_TRUE(started.ok()) << started.error();
    server_ = std::move(started).value();
    // The thread keeps its own shared_ptr, so the server cannot be destroyed while run() is
    // executing.
    serving_ = std::thread([server = server_] { server->run(); });
  }

  httplib::Client client() const {
    httplib::Client c(server_->address(), server_->port());
    // Bounded waits turn a server that hangs into a failed request instead of a stuck test.
    c.set_connection_timeout(2, 0);
    c.set_read_timeout(5, 0);
    return c;
  }

  testing::StderrWatch stderr_;
  std::shared_ptr<std::atomic<std::int64_t>> now_ = std::make_shared<std::atomic<std::int64_t>>(kExpiresAt - 600);
  std::shared_ptr<PairingServer> server_;
  std::thread serving_;
};

// The cases run in order against one offer. The first two are wrong codes and must stay below the
// wrong-code limit; the next two leave the offer untouched; the fifth hands it out. After that the
// right code gets 410, while a wrong one still gets 404.
TEST_F(PairingServerTest, AnswersTheOneRouteAsJson) {
  start();
  EXPECT_EQ(server_->address(), "127.0.0.1");
  auto c = client();
  const struct {
    const char* method;
    std::string target;
    int status;
    std::string body;
  } cases[] = {
      {"GET", "/pair", 404, R"({"error":"invalid token"})"},
      {"GET", "/pair?token=qrs567", 404, R"({"error":"invalid token"})"},
      {"GET", "/other?token=" + kCode, 404, ""},
      {"POST", "/pair?token=" + kCode, 405, ""},
      {"GET", "/pair?other=1&token=" + kCode, 200, serialize_pairing_payload_sorted(kPayload)},
      {"GET", "/pair?token=" + kCode, 410, R"({"error":"token already used"})"},
      {"GET", "/pair?token=WRONG2", 404, R"({"error":"invalid token"})"},
  };
  for (const auto& k : cases) {
    const auto result = std::string(k.method) == "POST" ? c.Post(k.target, "", "text/plain") : c.Get(k.target);
    ASSERT_TRUE(result) << k.target << ": " << httplib::to_string(result.error());
    EXPECT_EQ(result->status, k.status) << k.method << " " << k.target;
    // Bodies are compared for the JSON answers alone. The 404 for /other and the 405 for POST are
    // checked by status only.
    if (k.status == 200 || k.status == 410 || (k.status == 404 && k.target.starts_with("/pair"))) {
      EXPECT_EQ(result->body, k.body) << k.target;
      EXPECT_EQ(result->get_header_value("Content-Type"), "application/json") << k.target;
    }
  }
  EXPECT_FALSE(server_->endpoint().holds_payload());
}

// Sends two uncounted requests per round for a full limit's worth of rounds, then shows that the
// whole count of wrong codes is still available.
TEST_F(PairingServerTest, OnlyRefusedCodesOnTheRouteCountTowardTheLimit) {
  start();
  auto c = client();
  // Other paths and other methods are no guesses at the code.
  for (int i = 0; i < PairingEndpointState::kWrongCodeLimit; ++i) {
    ASSERT_TRUE(c.Get("/other?token=WRONG2"));
    ASSERT_TRUE(c.Post("/pair?token=WRONG2", "", "text/plain"));
  }
  // A failed request becomes -1, which matches no expected status, rather than a dereferenced
  // empty result.
  const auto status_of = [&c](const std::string& target) {
    const auto result = c.Get(target);
    return result ? result->status : -1;
  };
  // Starts at 1 and so stops one short of the limit: were it 5, this would send four wrong codes,
  // and the request without a token below would be the fifth. That last one is still answered with
  // 404, but it drops the payload.
  for (int i = 1; i < PairingEndpointState::kWrongCodeLimit; ++i) ASSERT_EQ(status_of("/pair?token=WRONG2"), 404);
  EXPECT_TRUE(server_->endpoint().holds_payload());
  ASSERT_EQ(status_of("/pair"), 404);
  EXPECT_FALSE(server_->endpoint().holds_payload());
  const auto after = c.Get("/pair?token=" + kCode);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 410);
  EXPECT_EQ(after->body, R"({"error":"token already used"})");
}

// HEAD consumes the offer just as GET does, although the receiver gets no payload from it; the GET
// that follows is therefore refused.
TEST_F(PairingServerTest, AHeadRequestUsesTheOfferUpWithoutABody) {
  start();
  auto c = client();
  const auto head = c.Head("/pair?token=" + kCode);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->body, "");
  const auto after = c.Get("/pair?token=" + kCode);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 410);
  EXPECT_EQ(after->body, R"({"error":"token already used"})");
}

TEST_F(PairingServerTest, ManySimultaneousRightCodesHaveExactlyOneWinner) {
  std::promise<void> go;
  std::shared_future<void> start_together = go.get_future().share();
  start();
  std::vector<std::future<int>> answers;
  for (int i = 0; i < 16; ++i) {
    // The async policy matters: deferred tasks would run one after another inside get() and never
    // compete.
    answers.push_back(std::async(std::launch::async, [&, start_together] {
      auto c = client();
      // Each client is built before the wait, so that little more than the request itself remains
      // once the promise is set.
      start_together.wait();
      const auto result = c.Get("/pair?token=" + kCode);
      return result ? result->status : -1;
    }));
  }
  go.set_value();
  int served = 0, refused = 0;
  for (auto& answer : answers) {
    const int status = answer.get();
    // Adds 1 when the status matches. A failed request is -1 and lands in neither count, so 1 and
    // 15 together prove that all 16 were answered.
    served += status == 200;
    refused += status == 410;
  }
  EXPECT_EQ(served, 1);
  EXPECT_EQ(refused, 15);
}

// What the offering side hears of its offer: once, after the request that used it up.
class PairingServerUseTest : public PairingServerTest {
 protected:
  void start_recording() {
    PairingServerOptions options;
    // The callback may run on a server thread while the test reads, hence the mutex. Sharing
    // ownership of the record keeps it valid for as long as the server holds the callback.
    options.on_offer_used = [uses = uses_](bool handed_out) {
      std::lock_guard lock(uses->mutex);
      uses->seen.push_back(handed_out);
    };
    start(std::move(options));
  }
  std::vector<bool> uses() const {
    std::lock_guard lock(uses_->mutex);
    return uses_->seen;
  }

  struct Uses {
    std::mutex mutex;
    std::vector<bool> seen;
  };
  std::shared_ptr<Uses> uses_ = std::make_shared<Uses>();
};

// The record is read right after each answer without waiting, so the report has to be in by the
// time the client has its response. Requests after the 200 must add nothing.
TEST_F(PairingServerUseTest, AHandedOutOfferIsReportedOnceAsHandedOut) {
  start_recording();
  auto c = client();
  ASSERT_EQ(c.Get("/pair?token=WRONG2")->status, 404);
  EXPECT_EQ(uses(), std::vector<bool>{}) << "a wrong code leaves the offer live";
  ASSERT_EQ(c.Get("/pair?token=" + kCode)->status, 200);
  EXPECT_EQ(uses(), std::vector<bool>{true});
  ASSERT_EQ(c.Get("/pair?token=" + kCode)->status, 410);
  ASSERT_EQ(c.Get("/pair?token=WRONG2")->status, 404);
  EXPECT_EQ(uses(), std::vector<bool>{true});
}

// The last wrong code within the limit ends the offer and reports false; the right code sent
// afterwards must not report a second time.
TEST_F(PairingServerUseTest, AnOfferRefusedForGoodIsReportedOnceAsNotHandedOut) {
  start_recording();
  auto c = client();
  for (int i = 0; i < PairingEndpointState::kWrongCodeLimit; ++i) ASSERT_EQ(c.Get("/pair?token=WRONG2")->status, 404);
  EXPECT_EQ(uses(), std::vector<bool>{false});
  ASSERT_EQ(c.Get("/pair?token=" + kCode)->status, 410);
  EXPECT_EQ(uses(), std::vector<bool>{false});
}

// Either the 20 ms timer or the request may notice the expiry first; in both cases exactly one
// report of false is expected.
TEST_F(PairingServerUseTest, ARightCodeAfterExpiryIsReportedAsNotHandedOut) {
  start_recording();
  now_->store(kExpiresAt + 1);
  ASSERT_EQ(client().Get("/pair?token=" + kCode)->status, 410);
  EXPECT_EQ(uses(), std::vector<bool>{false});
}

TEST_F(PairingServerTest, AnExpiredOfferIsWipedByTheTimerAlone) {
  start();
  now_->store(kExpiresAt + 1);
  // Measured on the steady clock, since the offer's own clock is fake and stands still. No request
  // is sent during the wait, so nothing but the timer can wipe the payload.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (server_->endpoint().holds_payload() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(server_->endpoint().holds_payload());
  const auto result = client().Get("/pair?token=" + kCode);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 410);
  EXPECT_EQ(result->body, R"({"error":"expired"})");
}

TEST_F(PairingServerTest, AStopWhileAnAnswerIsHeldStillSendsItInFullAndClosesThePort) {
  std::promise<void> decided, release;
  std::shared_future<void> released = release.get_future().share();
  PairingServerOptions options;
  // Blocks the handling of the request between the decision and the sending of its answer. A
  // promise can be set only once, so this hook must not run for a second request; the later client
  // is turned away before it gets that far.
  options.answer_decided_hook = [&decided, released] {
    decided.set_value();
    released.wait();
  };
  start(std::move(options));
  auto held = std::async(std::launch::async, [this] { return client().Get("/pair?token=" + kCode); });
  // Without this wait the stop could overtake the request, and no answer would be held at all.
  decided.get_future().wait();
  server_->stop();
  // Sent while the first answer is still held: a connection error, not an HTTP status, shows that
  // the port closes before the held connection is done.
  const auto refused = client().Get("/pair?token=" + kCode);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), httplib::Error::Connection);
  release.set_value();
  const auto answer = held.get();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, serialize_pairing_payload_sorted(kPayload));
  serving_.join();  // run() ends once the held connection has closed
}

TEST_F(PairingServerTest, AStopBeforeServingBeginsEndsTheServerToo) {
  auto started = start_pairing_server(kPayload, kCode);
  ASSERT_TRUE(started.ok()) << started.error();
  server_ = std::move(started).value();
  server_->stop();
  // stop() alone drops the payload, although run() has not been called yet.
  EXPECT_FALSE(server_->endpoint().holds_payload());
  serving_ = std::thread([server = server_] { server->run(); });
  serving_.join();  // returns at once
  const auto refused = client().Get("/pair?token=" + kCode);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), httplib::Error::Connection);
}

// The first case is one byte past the default of 2048, the second header line has 2108 bytes, and
// the third sends 40 headers where 32 are allowed. The last three carry the right code, so the 200
// at the end proves that a refused head never reaches the offer.
TEST_F(PairingServerTest, RequestsBeyondTheBoundsOrWithABodyAreRefusedAndTheOfferStaysOpen) {
  start();
  const std::string line = "GET /pair?token=" + kCode + " HTTP/1.1\r\n";
  const struct {
    const char* what;
    std::string bytes;
    std::string answer;
  } cases[] = {
      {"a request line without end", std::string(2049, 'a'), "HTTP/1.1 414 "},
      {"a header line without end", line + "X-Fill: " + std::string(2100, 'x'), "HTTP/1.1 431 "},
      {"headers without number", line + [] {
         std::string many;
         for (int i = 0; i < 40; ++i) many += "X-" + std::to_string(i) + ": 1\r\n";
         return many;
       }(), "HTTP/1.1 431 "},
      {"a body", "POST /pair?token=" + kCode + " HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", "HTTP/1.1 413 "},
  };
  for (const auto& c : cases) {
    RawConnection peer(server_->address(), server_->port());
    ASSERT_TRUE(peer.connected()) << c.what;
    // The result is ignored because the server may cut the connection before it has taken all the
    // bytes; the answer is what counts.
    peer.send(c.bytes);
    const auto answer = peer.read_until_closed();
    ASSERT_TRUE(answer) << c.what << ": the connection was not cut";
    EXPECT_TRUE(answer->starts_with(c.answer)) << c.what << ": " << *answer;
  }
  EXPECT_TRUE(server_->endpoint().holds_payload());
  const auto served = client().Get("/pair?token=" + kCode);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
}

TEST_F(PairingServerTest, SlowPeersHoldUpNeitherARealReceiverNorTheStop) {
  PairingServerOptions options;
  options.listener.head_time = 1s;
  start(std::move(options));
  // A peer that sends its request a byte at a time, slower than the head's time allows, is cut.
  {
    RawConnection dripping(server_->address(), server_->port());
    ASSERT_TRUE(dripping.connected());
    const std::string request = "GET /pair?token=" + kCode + " HTTP/1.1\r\n\r\n";
    std::size_t sent = 0;
    // The request has 35 bytes, so at 300 ms each it would need over ten seconds against a head
    // time of one. The loop ends when a send fails on the cut connection.
    while (sent < request.size() && dripping.send(request.substr(sent, 1))) {
      ++sent;
      std::this_thread::sleep_for(300ms);
    }
    EXPECT_LT(sent, request.size()) << "the whole request went out a byte at a time";
    const auto answer = dripping.read_until_closed();
    ASSERT_TRUE(answer);
    // The 408 can be lost when the connection is reset, so an empty answer is accepted as well.
    EXPECT_TRUE(answer->empty() || answer->starts_with("HTTP/1.1 408 ")) << *answer;
  }
  // More silent peers than may wait at once: the oldest make room, and a real receiver is served.
  std::vector<std::unique_ptr<RawConnection>> silent;
  // "GET /pa" has no line end, so each of these heads stays incomplete and its connection keeps
  // waiting. Send results are ignored, as early peers may already have been cut.
  for (int i = 0; i < 100; ++i) {
    silent.push_back(std::make_unique<RawConnection>(server_->address(), server_->port()));
    silent.back()->send("GET /pa");
  }
  const auto served = client().Get("/pair?token=" + kCode);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);

  // Run on another thread so that the wait below can put a bound on it. Joining here also leaves
  // nothing for teardown to join.
  auto stopped = std::async(std::launch::async, [this] {
    server_->stop();
    serving_.join();
  });
  ASSERT_EQ(stopped.wait_for(60s), std::future_status::ready) << "the server did not stop";
  for (const auto& peer : silent) EXPECT_TRUE(peer->read_until_closed()) << "a waiting connection was left open";
}

}  // namespace
}  // namespace vault_sync
