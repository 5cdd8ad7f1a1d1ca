/*
 * Relays HTTP requests to one upstream server while a test steers chosen requests through state
 * guarded by one mutex. The test's thread arms a canned answer, a failure threshold or a hold;
 * `handle` runs on the server's worker threads, records each request under the lock and checks
 * what is armed, where the first match that answers ends the request. The rest are forwarded with
 * the lock dropped. For a hold the order is: arm it, start the traffic, `wait_until_held`, change
 * what the race needs, then `release`.
 */
#include "support/intercepting_proxy.h"

#include <chrono>

namespace vault_sync::testing {

InterceptingProxy::InterceptingProxy(std::string upstream) {
  const std::string prefix = "http://";
  const std::string host_port = upstream.substr(prefix.size());
  const auto colon = host_port.rfind(':');
  upstream_host_ = host_port.substr(0, colon);
  upstream_port_ = std::stoi(host_port.substr(colon + 1));
  auto handler = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
  // The library serves HEAD through the Get routes, hence the HEAD branch in `handle`.
  server_.routes().Get(".*", handler);
  server_.routes().Put(".*", handler);
  server_.routes().Delete(".*", handler);
  server_.routes().Post(".*", handler);
  server_.start();
}

// Releasing comes first because a held worker waits without a time limit, and stopping the server
// joins its workers. The explicit stop matters too: `server_` is declared before the mutex and
// condition variable, so they would otherwise be destroyed while workers could still use them.
InterceptingProxy::~InterceptingProxy() {
  release();
  server_.stop();
}

int InterceptingProxy::requests() const {
  std::lock_guard lock(mutex_);
  return count_;
}

std::vector<InterceptingProxy::Seen> InterceptingProxy::seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

// Restarts the numbering that `fail_from` and `hold_request` count by; whatever is armed stays
// armed.
void InterceptingProxy::reset_count() {
  std::lock_guard lock(mutex_);
  count_ = 0;
  seen_.clear();
}

// Unlike the one-shot answers, this stays in force until it is set to 0.
void InterceptingProxy::fail_from(int k) {
  std::lock_guard lock(mutex_);
  fail_from_ = k;
}

void InterceptingProxy::answer_next_put(std::string key, int status) {
  std::lock_guard lock(mutex_);
  answered_key_ = std::move(key);
  answered_status_ = status;
}

void InterceptingProxy::answer_next_listing(int status) {
  std::lock_guard lock(mutex_);
  listing_status_ = status;
}

// Both flags keep their values from an earlier hold: a stale `released_` would let the next
// request straight through, and a stale `holding_` would make `wait_until_held` return at once.
void InterceptingProxy::hold_next_shard_put() {
  std::lock_guard lock(mutex_);
  hold_armed_ = true;
  holding_ = false;
  released_ = false;
}

void InterceptingProxy::hold_request(int k) {
  std::lock_guard lock(mutex_);
  hold_at_ = k;
  holding_ = false;
  released_ = false;
}

void InterceptingProxy::hold_next_request(std::string method, std::string target_part) {
  std::lock_guard lock(mutex_);
  hold_method_ = std::move(method);
  hold_target_part_ = std::move(target_part);
  holding_ = false;
  released_ = false;
}

// Also returns true when the request arrived before this call, since the flag is tested before
// waiting.
bool InterceptingProxy::wait_until_held(int seconds) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return holding_; });
}

void InterceptingProxy::release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

void InterceptingProxy::handle(const httplib::Request& request, httplib::Response& response) {
  const bool is_shard_cas = request.method == "PUT" && request.target.find("/manifests/") != std::string::npos &&
                            (request.has_header("If-Match") || request.has_header("If-None-Match"));
  {
    std::unique_lock lock(mutex_);
    ++count_;
    seen_.push_back({request.method, request.target});
    // Checked ahead of the failure threshold, so an armed listing status wins over the 500.
    if (listing_status_ != 0 && request.method == "GET" && request.target.find("list-type=") != std::string::npos) {
      response.status = listing_status_;
      listing_status_ = 0;
      response.set_content("<Error><Code>Answered</Code></Error>", "application/xml");
      return;
    }
    // With `fail_from(3)`, requests 1 and 2 pass and request 3 and later ones get 500.
    if (fail_from_ > 0 && count_ >= fail_from_) {
      response.status = 500;
      response.set_content("<Error><Code>InternalError</Code></Error>", "application/xml");
      return;
    }
    if (request.method == "PUT" && !answered_key_.empty() && request.target.ends_with("/" + answered_key_)) {
      answered_key_.clear();
      response.status = answered_status_;
      response.set_content("<Error><Code>Answered</Code></Error>", "application/xml");
      return;
    }
    const bool held_by_count = hold_at_ > 0 && count_ == hold_at_;
    const bool held_by_kind = !hold_method_.empty() && request.method == hold_method_ &&
                              request.target.find(hold_target_part_) != std::string::npos;
    // The matching hold is disarmed before waiting, so later requests pass while this one is
    // parked. A request that matches several holds uses up just one, by count first, then by kind,
    // then the shard hold.
    if ((is_shard_cas && hold_armed_) || held_by_count || held_by_kind) {
      if (held_by_count) {
        hold_at_ = 0;
      } else if (held_by_kind) {
        hold_method_.clear();
      } else {
        hold_armed_ = false;
      }
      holding_ = true;
      changed_.notify_all();
      // Waiting gives up the mutex, which lets other requests through and lets the test call
      // `fail_from` or `release`.
      changed_.wait(lock, [this] { return released_; });
      // A failure armed while the request was held applies to it too.
      if (fail_from_ > 0) {
        response.status = 500;
        response.set_content("<Error><Code>InternalError</Code></Error>", "application/xml");
        return;
      }
    }
  }

  httplib::Client upstream(upstream_host_, upstream_port_);
  // The target arrives already encoded; encoding it again would change the path that the signature
  // covers.
  upstream.set_url_encode(false);
  // The server may be slow to answer on a busy machine: the library's five seconds would turn an answer that is
  // still coming into a 502 while the server goes on to carry the request out.
  upstream.set_read_timeout(120, 0);
  upstream.set_write_timeout(120, 0);
  // Keeps a compressed body as it came, in step with the Content-Encoding header passed back with
  // it.
  upstream.set_decompress(false);
  httplib::Headers headers;
  for (const auto& [name, value] : request.headers) {
    // The client sets the length and type itself from the body and `content_type`; the address and
    // port entries were added by the receiving server, not sent by the caller.
    if (name == "Content-Length" || name == "Content-Type" || name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
        name == "LOCAL_PORT")
      continue;
    headers.emplace(name, value);
  }
  const std::string content_type = request.get_header_value("Content-Type");
  httplib::Result forwarded = [&] {
    if (request.method == "HEAD") return upstream.Head(request.target.c_str(), headers);
    if (request.method == "GET") return upstream.Get(request.target.c_str(), headers);
    if (request.method == "DELETE") return upstream.Delete(request.target.c_str(), headers);
    if (request.method == "POST") return upstream.Post(request.target.c_str(), headers, request.body, content_type.c_str());
    return upstream.Put(request.target.c_str(), headers, request.body, content_type.c_str());
  }();
  if (!forwarded) {
    response.status = 502;
    return;
  }
  response.status = forwarded->status;
  for (const auto& [name, value] : forwarded->headers) {
    // These describe the upstream connection and its framing; the proxy's server writes its own
    // for the answer it sends.
    if (name == "Content-Length" || name == "Transfer-Encoding" || name == "Connection") continue;
    response.set_header(name, value);
  }
  const std::string type = forwarded->get_header_value("Content-Type");
  response.set_content(forwarded->body, type.empty() ? "application/octet-stream" : type.c_str());
}

}  // namespace vault_sync::testing
