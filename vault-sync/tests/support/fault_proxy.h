#pragma once
// A fault-injecting HTTP proxy on loopback for the store tests: it forwards each request to an upstream server
// (moto) unless a scripted fault matches it, and records every request it received. Faults are taken in the order
// they were scripted; each serves `times` matching requests.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "store/http_client.h"
#include "support/loopback_http_server.h"

namespace vault_sync::testing {

struct Fault {
  std::string method;       // matches any method when empty
  std::string path_prefix;  // matched against the raw request target; any when empty
  int times = 1;
  std::chrono::milliseconds delay{0};  // before anything else (an interruptible wait)
  // When set, answer with this status, `body` and `headers` instead of forwarding.
  std::optional<int> status;
  std::string body;
  HttpHeaders headers;
  bool drop_connection = false;  // send the status line and headers, then close in the middle of the body
  bool strip_etag = false;       // forward, but take the ETag header out of the answer
  // With `status`: this many bytes of "x" follow `body`, produced as they are sent (never held by the proxy).
  std::size_t filler_bytes = 0;
  // With `filler_bytes`: the answer announces its length (Content-Length), or it goes in chunks without one.
  bool announce_length = true;
  // With `filler_bytes` and an announced length: the filler goes one byte at a time, each this long after the one
  // before (a server that drips its answer).
  std::chrono::milliseconds drip_every{0};

  // Answer `times` requests of `method` with `status` (and the given headers and body) instead of forwarding.
  static Fault answer(std::string method, int status, HttpHeaders headers = {}, std::string body = {}, int times = 1);
  // Answer the next request of `method` with a 200 whose body breaks off.
  static Fault drop(std::string method);
  // Hold the next request of `method` for `delay`, then forward it.
  static Fault stall(std::string method, std::chrono::milliseconds delay);
  // Forward the next request of `method`, but without the ETag of its answer.
  static Fault without_etag(std::string method);
  // Answer the next GET whose target begins with `path_prefix` with a 200 whose body is `bytes` long.
  static Fault flood(std::string path_prefix, std::size_t bytes);
  // The same, with a body sent in chunks that never says how long it is.
  static Fault flood_without_length(std::string path_prefix, std::size_t bytes);
  // Answer the next request of `method` whose target begins with `path_prefix` with a 200 announcing `bytes` bytes,
  // sent one byte every `every`.
  static Fault drip(std::string method, std::string path_prefix, std::size_t bytes, std::chrono::milliseconds every);
};

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as received
  HttpHeaders headers;
  std::optional<std::string> header(std::string_view name) const;
};

class FaultProxy {
 public:
  // `upstream`: "http://127.0.0.1:PORT", or empty to answer every unscripted request with 502.
  explicit FaultProxy(std::string upstream);
  ~FaultProxy();

  void script(Fault fault);
  std::vector<RecordedRequest> requests() const;
  // The most requests that were being handled at one moment (arrived, not yet answered).
  int most_at_once() const;
  std::string endpoint() const { return server_.endpoint(); }

 private:
  void handle(const httplib::Request& request, httplib::Response& response);
  std::optional<Fault> take_fault(const std::string& method, const std::string& target);

  std::string upstream_;
  mutable std::mutex mutex_;
  std::condition_variable stopping_changed_;
  bool stopping_ = false;
  std::vector<Fault> faults_;
  std::vector<RecordedRequest> requests_;
  int at_once_ = 0;
  int most_at_once_ = 0;
  LoopbackHttpServer server_;
};

}  // namespace vault_sync::testing
