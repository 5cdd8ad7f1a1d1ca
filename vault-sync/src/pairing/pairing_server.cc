#include "pairing/pairing_server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "crypto/secret_bytes.h"
#include "pairing/lan_address.h"
#include "pairing/pairing_payload.h"

namespace vault_sync {
namespace {

constexpr const char* kRoute = "/pair";
constexpr std::size_t kConnectionThreads = 8;
constexpr int kListenBacklog = 16;

std::error_code last_error() { return {errno, std::generic_category()}; }

// The connection threads, which also run the server's timer: the listener's wait ends every idle interval when no
// connection arrives, and then `on_idle` runs.
class TickingThreadPool : public httplib::ThreadPool {
 public:
  TickingThreadPool(std::size_t threads, std::function<void()> tick)
      : httplib::ThreadPool(threads), tick_(std::move(tick)) {}
  void on_idle() override { tick_(); }

 private:
  std::function<void()> tick_;
};

// A 200 body: zeroed when the last response that refers to it is gone.
struct SecretBody {
  std::string text;
  ~SecretBody() { secure_zero(text); }
};

}  // namespace

// cpp-httplib's server on a listener it is given, with a stop that also works before the listen loop has begun
// (the library's own stop does nothing until then). The library gets its own descriptor of the listening socket
// and the stop shuts the socket down through ours: the port stops accepting at once, the loop's next accept fails
// and the library closes its descriptor, while answers already being sent (which the library would cut short if
// its descriptor were taken away) go out in full. Ours stays open until the loop has ended, so the stop never
// reaches a descriptor number the system has handed out again.
class PairingServer::HttpServer : public httplib::Server {
 public:
  ~HttpServer() override {
    std::lock_guard lock(mutex_);
    if (!served_ && svr_sock_ >= 0) ::close(svr_sock_);  // never served: the library never took it over
    if (listener_ >= 0) ::close(listener_);
  }

  // Binds and listens on `address` (IPv4) and a port the system chooses; returns that port.
  Result<std::uint16_t, std::error_code> listen_on(const std::string& address) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
      return std::make_error_code(std::errc::invalid_argument);
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return last_error();
    socklen_t length = sizeof local;
    int library_fd = -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(fd, kListenBacklog) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        (library_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0) {
      const std::error_code failure = last_error();
      ::close(fd);
      return failure;
    }
    listener_ = fd;
    svr_sock_ = library_fd;
    return static_cast<std::uint16_t>(ntohs(local.sin_port));
  }

  // Runs the listen loop until stop_listening(); returns once every open connection has closed. Once only.
  void serve() {
    {
      std::lock_guard lock(mutex_);
      if (served_ || listener_ < 0) return;
      served_ = true;
    }
    listen_after_bind();
    std::lock_guard lock(mutex_);
    ::close(listener_);
    listener_ = -1;
  }

  void stop_listening() {
    std::lock_guard lock(mutex_);
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
  }

 private:
  std::mutex mutex_;
  int listener_ = -1;  // ours; the library holds a duplicate in svr_sock_
  bool served_ = false;
};

PairingServer::PairingServer(std::shared_ptr<PairingEndpointState> endpoint, PairingServerOptions options)
    : endpoint_(std::move(endpoint)), http_(std::make_unique<HttpServer>()) {
  const std::shared_ptr<PairingEndpointState> state = endpoint_;
  http_->new_task_queue = [state] {
    return new TickingThreadPool(kConnectionThreads, [state] { state->expire_if_due(); });
  };
  const auto interval = std::chrono::duration_cast<std::chrono::microseconds>(options.expiry_check_interval);
  http_->set_idle_interval(static_cast<time_t>(interval.count() / 1'000'000),
                           static_cast<time_t>(interval.count() % 1'000'000));
  // One request per connection, a few seconds for a peer to send it: a stop never waits long for open connections.
  http_->set_keep_alive_max_count(1);
  http_->set_read_timeout(5, 0);
  http_->set_write_timeout(5, 0);
  http_->set_payload_max_length(1024);  // the route takes no body
  http_->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    if (request.path == kRoute && request.method != "GET" && request.method != "HEAD") {
      response.status = 405;
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // HEAD requests reach this handler too; the library sends their answer without the body.
  http_->Get(kRoute, [state, hook = std::move(options.answer_decided_hook), on_used = std::move(options.on_offer_used),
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

PairingServer::~PairingServer() { http_->stop_listening(); }

void PairingServer::run() { http_->serve(); }

void PairingServer::stop() {
  endpoint_->retire();
  http_->stop_listening();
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
  auto port = server->http_->listen_on(*address);
  if (!port) return port.error().message();  // the server goes, wiping the payload
  server->address_ = std::move(*address);
  server->port_ = *port;
  return server;
}

}  // namespace vault_sync
