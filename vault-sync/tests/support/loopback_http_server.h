#pragma once
// A cpp-httplib server on 127.0.0.1 and a free port, listening on its own thread for the lifetime of the object;
// plain HTTP, or HTTPS with the given certificate and key. Tests add their routes to `routes()` before `start()`.

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace vault_sync::testing {

class LoopbackHttpServer {
 public:
  LoopbackHttpServer() : server_(std::make_unique<httplib::Server>()) { widen(); }
  LoopbackHttpServer(const std::string& cert_file, const std::string& key_file)
      : server_(std::make_unique<httplib::SSLServer>(cert_file.c_str(), key_file.c_str())), https_(true) {
    widen();
  }
  ~LoopbackHttpServer() { stop(); }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  httplib::Server& routes() { return *server_; }

  // Binds a free port and starts serving; returns once the server accepts connections.
  void start() {
    server_->set_socket_options([this](socket_t sock) {
      httplib::default_socket_options(sock);
      listening_ = sock;
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    // The library listens with a backlog of five. A client that opens eight connections at once, on a busy machine
    // where this server's accepting thread waits its turn for the CPU, would have the rest of its connection
    // attempts dropped and retried for seconds, up to its connect time limit: let the kernel queue them instead.
    if (listening_ != INVALID_SOCKET) ::listen(listening_, SOMAXCONN);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
  }
  void stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
  }

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT"
  std::string endpoint() const { return (https_ ? "https://" : "http://") + host(); }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  // A client sending several requests at once keeps each connection open for the next: with the library's default
  // of eight threads, a held request and seven idle connections would leave none to serve a new one.
  void widen() {
    server_->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  }
  static constexpr std::size_t kThreads = 64;

  std::unique_ptr<httplib::Server> server_;
  socket_t listening_ = INVALID_SOCKET;
  bool https_ = false;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace vault_sync::testing
