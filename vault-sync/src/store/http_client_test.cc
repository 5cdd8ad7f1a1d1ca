#include "store/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/loopback_http_server.h"

namespace vault_sync {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& r = server_.routes();
    r.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      res.status = 307;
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
    release_ = true;
    server_.stop();
  }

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
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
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
  stopper.join();
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error().kind(), SyncError::Store);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // A cancelled signal stops later requests before they are sent.
  seen_path_.clear();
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

}  // namespace
}  // namespace vault_sync
