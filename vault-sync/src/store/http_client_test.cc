/*
 * Runs HttpClient against live servers on loopback and checks what reached the server as well as
 * what came back. The HttpClientTest fixture serves plain HTTP: its handlers record requests in
 * the seen_ fields, which a test compares once send has returned, and its /stall route gives no
 * answer until teardown, for the tests of time limits and cancelling. A proxy that cuts
 * connections and a hand-written socket server cover lost connections and slow uploads.
 * HttpsVerification makes a certificate for each test and counts the requests served, to show that
 * a refusal came before any was answered.
 */
#include "store/http_client.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/connection_cutting_proxy.h"
#include "support/loopback_http_server.h"
#include "support/time_bound.h"

namespace vault_sync {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& r = server_.routes();
    // httplib takes the first route that matches, so /redirect and /stall must be registered
    // before the catch-all GET; after it they would never be reached.
    r.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      res.status = 307;
      // Nothing is expected to listen on this port, so a client that followed the redirect would
      // end in a connection failure and not in the 307.
      res.set_header("Location", "http://127.0.0.1:1/elsewhere");
    });
    r.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      while (!release_.load()) std::this_thread::sleep_for(20ms);
      res.set_content("late", "text/plain");
    });
    r.Put(".*", [this](const httplib::Request& req, httplib::Response& res) {
      seen_path_ = req.target;
      seen_body_ = req.body;
      seen_expect_ = req.get_header_value("Expect");
      seen_type_ = req.get_header_value("Content-Type");
      res.status = 200;
      res.set_header("ETag", "\"abc\"");
    });
    r.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      seen_path_ = req.target;
      res.set_content("body", "application/octet-stream");
    });
    server_.start();
  }
  void TearDown() override {
    // Must come before stop: a /stall handler may still be looping, and a server that waits for
    // its handlers to return would never finish stopping.
    release_ = true;
    server_.stop();
  }

  // The default stall limit of 30 s is longer than the 10 s the cancel test allows, so that test
  // cannot pass because the stall rule ended the request.
  HttpClient loopback_client(std::chrono::seconds low_speed_time = 30s) {
    return HttpClient({.connect_timeout = 2000ms,
                       .low_speed_bytes = 1,
                       .low_speed_time = low_speed_time,
                       .allow_plain_http = true,
                       .ca_file = {},
                       .no_proxy = true});
  }

  LoopbackHttpServer server_;
  std::atomic<bool> release_{false};
  std::string seen_path_, seen_body_, seen_expect_, seen_type_;
  CancelSignal never_;
};

// libcurl by default resolves dot segments, which would turn this path into /bkt/b%3Ac; a
// signature computed over the path as written would then no longer match. The target is compared
// as it was sent, so %3A must not have become a colon either.
TEST_F(HttpClientTest, SendsThePathByteForByteWithoutSquashingDotSegments) {
  auto client = loopback_client();
  auto response = client.send({"GET", server_.endpoint() + "/bkt/./a/../b%3Ac", {}, {}}, never_);
  ASSERT_TRUE(response.ok()) << response.error().display();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(seen_path_, "/bkt/./a/../b%3Ac");
  EXPECT_EQ(std::string(response->body.begin(), response->body.end()), "body");
}

TEST_F(HttpClientTest, PutsTheBodyWithoutAskingToContinue) {
  auto client = loopback_client();
  const std::vector<std::uint8_t> body(2 << 20, 'x');  // large enough that libcurl would otherwise send Expect
  auto response = client.send(
      {"PUT", server_.endpoint() + "/bkt/k", {{"Content-Type", "application/octet-stream"}}, body}, never_);
  ASSERT_TRUE(response.ok()) << response.error().display();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(seen_body_.size(), body.size());
  EXPECT_EQ(seen_expect_, "");
  EXPECT_EQ(seen_type_, "application/octet-stream");
  EXPECT_EQ(response->header("etag"), "\"abc\"");
  EXPECT_EQ(response->header("x-missing"), std::nullopt);
}

TEST_F(HttpClientTest, AnswersARedirectWithItsStatusInsteadOfFollowingIt) {
  auto client = loopback_client();
  auto response = client.send({"GET", server_.endpoint() + "/redirect", {}, {}}, never_);
  ASSERT_TRUE(response.ok()) << response.error().display();
  EXPECT_EQ(response->status, 307);
}

TEST_F(HttpClientTest, AStalledAnswerEndsInATransportFailure) {
  auto client = loopback_client(1s);
  const auto start = std::chrono::steady_clock::now();
  auto response = client.send({"GET", server_.endpoint() + "/stall", {}, {}}, never_);
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error().kind(), SyncError::Store);
  EXPECT_TRUE(testing::took_less_than("a 1 s stall limit", std::chrono::steady_clock::now() - start, 10s));
}

TEST_F(HttpClientTest, TheTotalTimeLimitEndsAnAnswerThatNeverComes) {
  // The server sends nothing, so the stall rule would need its full 30 s; an end within 5 s shows
  // that the 500 ms total limit did it.
  HttpClient client({.connect_timeout = 2000ms,
                     .low_speed_bytes = 1,
                     .low_speed_time = 30s,
                     .allow_plain_http = true,
                     .ca_file = {},
                     .no_proxy = true,
                     .total_timeout = 500ms});
  const auto start = std::chrono::steady_clock::now();
  auto response = client.send({"GET", server_.endpoint() + "/stall", {}, {}}, never_);
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error().kind(), SyncError::Store);
  EXPECT_TRUE(testing::took_less_than("a 500 ms total limit", std::chrono::steady_clock::now() - start, 5s));
}

TEST_F(HttpClientTest, CancellingAbortsARunningRequest) {
  auto client = loopback_client();
  CancelSignal cancel;
  std::thread stopper([&] {
    std::this_thread::sleep_for(200ms);
    cancel.cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  auto response = client.send({"GET", server_.endpoint() + "/stall", {}, {}}, cancel);
  // Joined before the first ASSERT, which returns from the test on failure: destroying a thread
  // that is still joinable would terminate the process.
  stopper.join();
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error().kind(), SyncError::Store);
  EXPECT_TRUE(testing::took_less_than("a cancel after 200 ms", std::chrono::steady_clock::now() - start, 10s));
  // A cancelled signal stops later requests before they are sent.
  seen_path_.clear();
  // The catch-all GET route would record /x, so an untouched seen_path_ shows that the request
  // never reached the server.
  EXPECT_FALSE(client.send({"GET", server_.endpoint() + "/x", {}, {}}, cancel).ok());
  EXPECT_EQ(seen_path_, "");
}

TEST_F(HttpClientTest, RefusesPlainHttpUnlessAllowedAndReportsConnectionFailures) {
  HttpClient strict;
  auto refused = strict.send({"GET", server_.endpoint() + "/x", {}, {}}, never_);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), SyncError::Store);
  EXPECT_EQ(seen_path_, "");

  auto client = loopback_client();
  auto unreachable = client.send({"GET", "http://127.0.0.1:1/x", {}, {}}, never_);
  ASSERT_FALSE(unreachable.ok());
  EXPECT_NE(unreachable.error().detail(), "");
}

// A connection the client reused closes when the request has arrived, before any answer: libcurl would send the
// request again on a fresh connection. A request that must reach the store at most once is not sent again, and
// neither is any other whose body cannot be read anew; both end as a connection failure.
TEST_F(HttpClientTest, ARequestWhoseReusedConnectionClosesUnansweredIsNotSentAgain) {
  for (const bool send_once : {true, false}) {
    SCOPED_TRACE(send_once ? "sent once" : "an ordinary PUT");
    testing::ConnectionCuttingProxy proxy(server_.endpoint());
    auto client = loopback_client();
    auto warm = client.send({"GET", proxy.endpoint() + "/bkt/warm", {}, {}}, never_);
    ASSERT_TRUE(warm.ok()) << warm.error().display();
    proxy.cut_next([](const testing::ProxiedRequest& request) { return request.method == "PUT"; });
    const std::vector<std::uint8_t> body(1000, 'x');
    // If-None-Match with * asks the store to create the object only if there is none yet. Sent
    // twice, the second copy could be refused because of the object the first had just made, and a
    // write that worked would look like a conflict.
    HttpRequest put{"PUT", proxy.endpoint() + "/bkt/manifests/m0", {{"If-None-Match", "*"}}, body};
    put.send_once = send_once;
    auto answer = client.send(put, never_);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().display(), std::string("store: ") + kConnectionClosedText);
    const auto received = proxy.received();
    EXPECT_EQ(std::count_if(received.begin(), received.end(), [](const auto& r) { return r.method == "PUT"; }), 1);
    // The warm-up GET and one PUT; a hidden retry would make it 3.
    EXPECT_EQ(received.size(), 2u);
  }
}

// A server on loopback that takes a request's head at once and then its body a KiB at a time, fifty times a second,
// however much the client sends, and never answers.
class SlowBodyReader {
 public:
  SlowBodyReader() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
    // reads it back.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("no loopback listener");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~SlowBodyReader() {
    // serve looks at stop_ between waits of at most 100 ms, so the join is short. Closing the
    // listener only after it keeps the thread from polling a closed descriptor, whose number might
    // already belong to something else.
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  // Whether `fd` has something to read within a tenth of a second.
  static bool readable(int fd) {
    pollfd look{fd, POLLIN, 0};
    return ::poll(&look, 1, 100) > 0;
  }
  void serve() {
    int connection = -1;
    while (!stop_ && connection < 0)
      if (readable(listener_)) connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    char buffer[1024];
    while (!stop_ && connection >= 0) {
      if (!readable(connection)) continue;
      if (::recv(connection, buffer, sizeof buffer, 0) <= 0) break;
      // This pause sets the pace: 1024 bytes every 20 ms is at most 50 KiB a second, far above the
      // stall limit of 1 byte a second.
      std::this_thread::sleep_for(20ms);
    }
    if (connection >= 0) ::close(connection);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A server that takes an upload far slower than the deadline's pace (but never slowly enough for the stall rule)
// holds it no longer than that pace allows for what it took, however large the body: the request ends at its
// deadline, long before the watchdog's cancel.
TEST(HttpClientDeadline, AnUploadTheServerTakesSlowlyEndsAtTheDeadlineWhateverItsSize) {
  SlowBodyReader server;
  // With the stall rule at 600 s, what is left to end the request is the deadline: 1 s plus 1 s
  // for each 4 MiB. For the whole 128 MiB that is 1 + 128 / 4 = 33 s, later than the watchdog's 25
  // s, so a deadline reckoned from the body's full size would fail the test.
  HttpClient client({.connect_timeout = 2000ms,
                     .low_speed_bytes = 1,
                     .low_speed_time = 600s,
                     .allow_plain_http = true,
                     .ca_file = {},
                     .no_proxy = true,
                     .total_timeout = 0ms,
                     .deadline_floor = 1s,
                     .deadline_bytes_per_second = 4 * 1024 * 1024});
  // Taken whole at the deadline's pace it would be given 33 seconds; the server takes 50 KiB a second of it.
  const std::vector<std::uint8_t> body(128 << 20, 'x');
  // The watchdog: what the deadline has not ended after 25 seconds, its cancel does.
  CancelSignal watchdog;
  std::atomic<bool> done{false};
  std::thread stopper([&] {
    for (int i = 0; i < 250 && !done; ++i) std::this_thread::sleep_for(100ms);
    watchdog.cancel();
  });
  auto response = client.send({"PUT", server.endpoint() + "/bkt/k", {}, body}, watchdog);
  done = true;
  stopper.join();
  ASSERT_FALSE(response.ok());
  // A request the watchdog cancelled fails as well, so the text is what tells the deadline from
  // the cancel.
  EXPECT_TRUE(response.error().display().starts_with("store: the request timed out after "))
      << response.error().display();
}

// HTTPS against a loopback server whose self-signed certificate names only "localhost".
class HttpsVerification : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, which is why this is a writable array. A
    // failed ASSERT in SetUp skips the test body but not TearDown.
    char folder[] = "/tmp/velmora-tls.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    // The certificate is self-signed, so the same cert.pem serves as the server's certificate and
    // as the CA file that makes a client trust it. -nodes leaves the key without a passphrase, so
    // that openssl asks for none.
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=localhost "
                                "-addext subjectAltName=DNS:localhost -keyout " + folder_ + "/key.pem -out " +
                                folder_ + "/cert.pem >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";
    server_ = std::make_unique<LoopbackHttpServer>(folder_ + "/cert.pem", folder_ + "/key.pem");
    server_->routes().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      ++served_;
      res.set_content("secret page", "text/plain");
    });
    server_->start();
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(folder_);
  }
  HttpClient client(std::string ca_file) {
    return HttpClient({.connect_timeout = 2000ms,
                       .low_speed_bytes = 1,
                       .low_speed_time = 10s,
                       .allow_plain_http = false,
                       .ca_file = std::move(ca_file),
                       .no_proxy = true});
  }
  std::string localhost_url() const { return "https://localhost:" + std::to_string(server_->port()) + "/x"; }

  std::string folder_;
  std::unique_ptr<LoopbackHttpServer> server_;
  std::atomic<int> served_{0};
  CancelSignal never_;
};

TEST_F(HttpsVerification, AnUntrustedCertificateIsRefused) {
  auto response = client("").send({"GET", localhost_url(), {}, {}}, never_);
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error().kind(), SyncError::Store);
  // The handler never ran: the connection was given up before a request was answered, not after.
  EXPECT_EQ(served_.load(), 0);
}

TEST_F(HttpsVerification, ATrustedCertificateForAnotherHostIsRefused) {
  // The CA file makes this certificate trusted, so what is left to refuse it is the host name: the
  // URL comes from endpoint() and not from localhost_url().
  auto response = client(folder_ + "/cert.pem").send({"GET", server_->endpoint() + "/x", {}, {}}, never_);
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(served_.load(), 0);
}

TEST_F(HttpsVerification, ATrustedCertificateForTheHostIsAccepted) {
  auto response = client(folder_ + "/cert.pem").send({"GET", localhost_url(), {}, {}}, never_);
  ASSERT_TRUE(response.ok()) << response.error().display();
  EXPECT_EQ(response->status, 200);
}

}  // namespace
}  // namespace vault_sync
