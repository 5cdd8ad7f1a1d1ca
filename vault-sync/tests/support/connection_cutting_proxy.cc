/*
 * Relays HTTP/1.1 requests to one upstream over raw sockets. An acceptor thread starts a thread
 * for each connection, which loops: parse a request, log it, ask the cut rule, then either end the
 * connection or forward through a fresh httplib client and write the answer back. The open
 * descriptors, connection threads, cut rule and log are shared under `mutex_`, while `stopping_`
 * is atomic so that the loops can test it without the lock. Teardown wakes blocked threads by
 * shutting their sockets down, then joins them.
 */
#include "support/connection_cutting_proxy.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace vault_sync::testing {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  // The casts matter: std::tolower is undefined for the negative values a plain char can hold.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool is_hop_header(std::string_view name) {
  for (std::string_view hop : {"Host", "Content-Length", "Transfer-Encoding", "Connection", "Keep-Alive"})
    if (same_name(name, hop)) return true;
  return false;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that has
    // gone into an error return instead of a SIGPIPE, which would end the process.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads from `fd` into `buffer` until it holds at least `size` bytes; false when the connection ends first.
bool fill_to(int fd, std::string& buffer, std::size_t size) {
  char chunk[16384];
  while (buffer.size() < size) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    // May append more than was asked for; the surplus stays in `buffer` for the next read.
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

// Reads one whole request (head and Content-Length body) from `fd`; `buffer` keeps what arrived beyond it.
std::optional<std::pair<ProxiedRequest, std::string>> read_request(int fd, std::string& buffer) {
  std::size_t end;
  // Asking for one byte more than is held forces at least one recv per round.
  while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
    if (!fill_to(fd, buffer, buffer.size() + 1)) return std::nullopt;
  const std::string head = buffer.substr(0, end);
  buffer.erase(0, end + 4);
  ProxiedRequest request;
  std::size_t line_end = head.find("\r\n");
  const std::string first = head.substr(0, line_end);
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from 4
  // on, "/a?b=1".
  const std::size_t space = first.find(' '), second = first.rfind(' ');
  request.method = first.substr(0, space);
  request.target = first.substr(space + 1, second - space - 1);
  std::size_t length = 0;
  // `head` ends before the blank line, so the last header has no "\r\n" after it: `line_end`
  // becomes npos there and the loop stops after that line.
  while (line_end != std::string::npos) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon), value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    if (same_name(name, "Content-Length")) length = std::stoul(value);
    request.headers.emplace_back(std::move(name), std::move(value));
  }
  // Part or all of the body may have arrived with the head; with a length of 0 nothing is read.
  if (!fill_to(fd, buffer, length)) return std::nullopt;
  std::string body = buffer.substr(0, length);
  buffer.erase(0, length);
  return std::make_pair(std::move(request), std::move(body));
}

}  // namespace

bool ProxiedRequest::has_header(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& header) { return same_name(header.first, name); });
}

ConnectionCuttingProxy::ConnectionCuttingProxy(std::string upstream) {
  const std::string host_port = upstream.substr(std::string("http://").size());
  const auto colon = host_port.rfind(':');
  upstream_host_ = host_port.substr(0, colon);
  upstream_port_ = std::stoi(host_port.substr(colon + 1));

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below.
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("the connection-cutting proxy cannot listen");
  port_ = ntohs(address.sin_port);
  // Started last, since the thread uses `listener_` at once.
  acceptor_ = std::thread([this] { accept_loop(); });
}

ConnectionCuttingProxy::~ConnectionCuttingProxy() {
  // Set before the shutdown, so that the acceptor, once its accept4 fails, sees the flag and
  // returns instead of trying again.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  // With the acceptor gone, no connection or thread can be added below, and the listener can be
  // closed without accept4 still using its number.
  acceptor_.join();
  ::close(listener_);
  std::vector<std::thread> servers;
  {
    std::lock_guard lock(mutex_);
    for (const int connection : connections_) ::shutdown(connection, SHUT_RDWR);
    // Moved out so that the joins happen without the lock: `serve` takes `mutex_` on its way out,
    // and joining it under the lock would deadlock.
    servers = std::move(servers_);
  }
  for (auto& server : servers) server.join();
}

void ConnectionCuttingProxy::cut_next(std::function<bool(const ProxiedRequest&)> rule) {
  std::lock_guard lock(mutex_);
  // Replaces a rule that has not matched yet. The rule is later called with `mutex_` held, so it
  // must not call `cut_next` or `received`.
  cut_rule_ = std::move(rule);
}

std::vector<ProxiedRequest> ConnectionCuttingProxy::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void ConnectionCuttingProxy::accept_loop() {
  while (!stopping_) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      if (stopping_) return;
      continue;
    }
    std::lock_guard lock(mutex_);
    // Listed before its thread starts, so the destructor can find and shut down every connection
    // being served.
    connections_.push_back(connection);
    servers_.emplace_back([this, connection] { serve(connection); });
  }
}

void ConnectionCuttingProxy::serve(int connection) {
  std::string buffer;
  while (!stopping_) {
    auto read = read_request(connection, buffer);
    if (!read) break;
    auto& [request, body] = *read;
    bool cut = false;
    {
      std::lock_guard lock(mutex_);
      received_.push_back(request);
      if (cut_rule_ && cut_rule_(request)) {
        // A rule is spent by its first match; later requests pass until another is set.
        cut_rule_ = nullptr;
        cut = true;
      }
    }
    if (cut) break;

    httplib::Client upstream(upstream_host_, upstream_port_);
    // The target is already encoded, and encoding it again would change it. Likewise the body is
    // left compressed, so that it still fits the Content-Encoding passed back.
    upstream.set_url_encode(false);
    upstream.set_decompress(false);
    httplib::Headers headers;
    std::string content_type;
    for (const auto& [name, value] : request.headers) {
      // Kept apart because Put takes the content type as an argument of its own.
      if (same_name(name, "Content-Type")) content_type = value;
      if (!is_hop_header(name) && !same_name(name, "Content-Type")) headers.emplace(name, value);
    }
    httplib::Result forwarded = [&] {
      if (request.method == "HEAD") return upstream.Head(request.target, headers);
      if (request.method == "PUT") return upstream.Put(request.target, headers, body, content_type);
      if (request.method == "DELETE") return upstream.Delete(request.target, headers);
      return upstream.Get(request.target, headers);
    }();
    std::string answer;
    if (!forwarded) {
      answer = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
    } else {
      answer = "HTTP/1.1 " + std::to_string(forwarded->status) + " Proxied\r\n";
      std::string length = std::to_string(forwarded->body.size());
      for (const auto& [name, value] : forwarded->headers) {
        // An answer to HEAD has no body to measure, so upstream's own figure is kept: a 5000-byte
        // object must show 5000, not 0.
        if (request.method == "HEAD" && same_name(name, "Content-Length")) length = value;
        if (!is_hop_header(name)) answer += name + ": " + value + "\r\n";
      }
      answer += "Content-Length: " + length + "\r\n\r\n";
      if (request.method != "HEAD") answer += forwarded->body;
    }
    if (!send_all(connection, answer)) break;
  }
  ::shutdown(connection, SHUT_RDWR);
  std::lock_guard lock(mutex_);
  // Unlisted and closed under one lock, so the destructor never shuts down a number that has been
  // closed and perhaps reused.
  std::erase(connections_, connection);
  ::close(connection);
}

}  // namespace vault_sync::testing
