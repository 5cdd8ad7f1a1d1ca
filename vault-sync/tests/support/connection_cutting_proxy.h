#pragma once
// A plain-socket HTTP/1.1 proxy on loopback for tests that need a connection to close with no answer at all, which
// an HTTP server library cannot do: it reads each request of a kept-alive connection whole, forwards it to the
// upstream server and writes the answer back on the same connection, except that a request a rule picks is
// answered by closing the connection. Only what the store client sends is understood (bodies with Content-Length,
// no chunked requests).

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vault_sync::testing {

struct ProxiedRequest {
  std::string method;
  std::string target;  // as received
  std::vector<std::pair<std::string, std::string>> headers;
  bool has_header(std::string_view name) const;
};

class ConnectionCuttingProxy {
 public:
  // `upstream`: "http://127.0.0.1:PORT".
  explicit ConnectionCuttingProxy(std::string upstream);
  ~ConnectionCuttingProxy();
  ConnectionCuttingProxy(const ConnectionCuttingProxy&) = delete;
  ConnectionCuttingProxy& operator=(const ConnectionCuttingProxy&) = delete;

  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The next request that `rule` picks is read whole and then its connection is closed without an answer.
  void cut_next(std::function<bool(const ProxiedRequest&)> rule);
  // Every request received so far (cut ones included), in order of arrival.
  std::vector<ProxiedRequest> received() const;

 private:
  void accept_loop();
  void serve(int connection);

  std::string upstream_host_;
  int upstream_port_ = 0;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<int> connections_;
  std::vector<std::thread> servers_;
  std::function<bool(const ProxiedRequest&)> cut_rule_;
  std::vector<ProxiedRequest> received_;
};

}  // namespace vault_sync::testing
