#include "pairing/pairing_server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

#include "crypto/secret_bytes.h"
#include "local/unique_fd.h"
#include "pairing/head_listener.h"
#include "pairing/lan_address.h"
#include "pairing/pairing_payload.h"

namespace vault_sync {
namespace {

constexpr const char* kRoute = "/pair";
constexpr int kListenBacklog = 64;
// How long an answer may take to go out: it is small, so only a peer that does not read holds it up.
constexpr std::chrono::seconds kAnswerTime{5};

std::error_code last_error() { return {errno, std::generic_category()}; }

// A 200 body: zeroed when the last response that refers to it is gone.
struct SecretBody {
  std::string text;
  ~SecretBody() { secure_zero(text); }
};

// One request as the library reads it: the head the listener has already read in full (nothing more is read from
// the peer: the route takes no body), and the answer written to the connection within a time limit.
class HeadStream : public httplib::Stream {
 public:
  HeadStream(int connection, const std::string& head)
      : connection_(connection), head_(head), deadline_(std::chrono::steady_clock::now() + kAnswerTime) {}

  bool is_readable() const override { return read_ < head_.size(); }
  bool is_writable() const override { return wait_writable(); }

  ssize_t read(char* ptr, std::size_t size) override {
    const std::size_t n = std::min(size, head_.size() - read_);
    std::copy_n(head_.data() + read_, n, ptr);
    read_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, std::size_t size) override {
    std::size_t written = 0;
    while (written < size) {
      const ssize_t n = ::send(connection_, ptr + written, size - written, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN && wait_writable()) {
        continue;
      } else {
        return -1;
      }
    }
    return static_cast<ssize_t>(written);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getpeername(connection_, reinterpret_cast<sockaddr*>(&address), &length) == 0) describe(address, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(connection_, reinterpret_cast<sockaddr*>(&address), &length) == 0) describe(address, ip, port);
  }
  socket_t socket() const override { return connection_; }

 private:
  static void describe(const sockaddr_in& address, std::string& ip, int& port) {
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) != nullptr) ip = text;
    port = ntohs(address.sin_port);
  }

  bool wait_writable() const {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd wait{connection_, POLLOUT, 0};
      const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      return ready > 0 && (wait.revents & POLLOUT) != 0;
    }
  }

  const int connection_;
  const std::string& head_;
  std::size_t read_ = 0;
  const std::chrono::steady_clock::time_point deadline_;
};

}  // namespace

// cpp-httplib's request handling (parsing, routing, the answer) behind a listener of our own: the library's own
// loop reads a request line or header of any length and waits on a slow peer a byte at a time, so the connections
// and their heads are the listener's (HeadListener), and the library only sees heads read in full within bounds.
class PairingServer::HttpServer : public httplib::Server {
 public:
  // The library sends an answer's body only while it believes its listener open; it never touches this one, whose
  // listening socket is the HeadListener's.
  HttpServer() { svr_sock_ = 0; }
  ~HttpServer() override { svr_sock_ = INVALID_SOCKET; }

  void answer(int connection, const std::string& head) {
    HeadStream stream(connection, head);
    bool closed = false;
    process_request(stream, true, closed, nullptr);
  }
};

namespace {

// A listening socket on `address` (IPv4) and a port the system chooses, and that port.
Result<std::pair<UniqueFd, std::uint16_t>, std::error_code> bind_listener(const std::string& address) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return last_error();
  socklen_t length = sizeof local;
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::listen(fd.get(), kListenBacklog) != 0 ||
      ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return last_error();
  }
  return std::pair<UniqueFd, std::uint16_t>(std::move(fd), static_cast<std::uint16_t>(ntohs(local.sin_port)));
}

}  // namespace

PairingServer::PairingServer(std::shared_ptr<PairingEndpointState> endpoint, PairingServerOptions options)
    : endpoint_(std::move(endpoint)), options_(std::move(options)), http_(std::make_unique<HttpServer>()) {
  const std::shared_ptr<PairingEndpointState> state = endpoint_;
  http_->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    if (request.path == kRoute && request.method != "GET" && request.method != "HEAD") {
      response.status = 405;
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // HEAD requests reach this handler too; the library sends their answer without the body.
  http_->Get(kRoute, [state, hook = options_.answer_decided_hook, on_used = options_.on_offer_used,
                      used_reported = std::make_shared<std::atomic<bool>>(false)](const httplib::Request& request,
                                                                                  httplib::Response& response) {
    PairingAnswer answer = state->serve(request.get_param_value("token"));
    if (hook) hook();
    if (on_used && !state->holds_payload() && !used_reported->exchange(true)) on_used(answer.status == 200);
    response.status = answer.status;
    if (answer.status != 200) {
      response.set_content(answer.body, "application/json");
      return;
    }
    auto body = std::make_shared<SecretBody>();
    body->text = std::move(answer.body);
    const std::size_t length = body->text.size();
    response.set_content_provider(length, "application/json",
                                  [body](std::size_t offset, std::size_t size, httplib::DataSink& sink) {
                                    return sink.write(body->text.data() + offset, size);
                                  });
  });
}

PairingServer::~PairingServer() {
  if (listener_) listener_->stop();
}

void PairingServer::run() {
  if (listener_) listener_->run();
}

void PairingServer::stop() {
  endpoint_->retire();
  if (listener_) listener_->stop();
}

Result<std::shared_ptr<PairingServer>, std::string> start_pairing_server(PairingPayload payload, std::string code,
                                                                         PairingServerOptions options) {
  auto address = pairing_lan_address();
  if (!address) {
    wipe_pairing_payload(payload);
    return address.error().message();
  }
  const UnixClock clock = options.clock;
  auto endpoint = std::make_shared<PairingEndpointState>(std::move(code), std::move(payload), clock);
  std::shared_ptr<PairingServer> server(new PairingServer(std::move(endpoint), std::move(options)));
  auto bound = bind_listener(*address);
  if (!bound) return bound.error().message();  // the server goes, wiping the payload
  HeadListenerOptions listening = server->options_.listener;
  listening.tick = server->options_.expiry_check_interval;
  PairingServer::HttpServer* http = server->http_.get();
  server->listener_ = std::make_unique<HeadListener>(
      std::move(bound->first), listening,
      [http](int connection, const std::string& head) {
        http->answer(connection, head);
        // A payload served went through this thread's stack and registers on its way out.
        wipe_thread_traces();
      },
      [state = server->endpoint_] { state->expire_if_due(); });
  server->address_ = std::move(*address);
  server->port_ = bound->second;
  return server;
}

}  // namespace vault_sync
