/*
 * Passes HTTP requests to an upstream server and makes chosen ones go wrong. The factory functions
 * fill in `Fault` records, `script` queues them, and `handle` logs each request, takes the first
 * fault that matches, waits out its delay, and then breaks off, answers from the fault or
 * forwards. The log, the fault list, the in-flight counts and `stopping_` are guarded by `mutex_`,
 * since requests may be handled at the same time. `stopping_changed_` cuts waits short when the
 * proxy is destroyed.
 */
#include "support/fault_proxy.h"

#include <algorithm>

namespace vault_sync::testing {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// These headers describe one connection's framing, and each side of the proxy frames its own
// messages. An upstream "Transfer-Encoding: chunked", for example, no longer fits a body that
// httplib has already put together.
bool is_hop_header(std::string_view name) {
  for (std::string_view hop : {"Host", "Content-Length", "Transfer-Encoding", "Connection", "Keep-Alive"})
    if (same_name(name, hop)) return true;
  return false;
}

}  // namespace

// Setting a status is what makes `handle` reply by itself, without asking upstream; `times` is how
// many matching requests get this answer.
Fault Fault::answer(std::string method, int status, HttpHeaders headers, std::string body, int times) {
  Fault fault;
  fault.method = std::move(method);
  fault.times = times;
  fault.status = status;
  fault.headers = std::move(headers);
  fault.body = std::move(body);
  return fault;
}

Fault Fault::drop(std::string method) {
  Fault fault;
  fault.method = std::move(method);
  fault.drop_connection = true;
  return fault;
}

Fault Fault::stall(std::string method, std::chrono::milliseconds delay) {
  Fault fault;
  fault.method = std::move(method);
  fault.delay = delay;
  return fault;
}

// The request is still forwarded; only the answer loses its ETag.
Fault Fault::without_etag(std::string method) {
  Fault fault;
  fault.method = std::move(method);
  fault.strip_etag = true;
  return fault;
}

// `bytes` must be above 0 to get a streamed body: with 0, `handle` sends the plain `body` instead.
Fault Fault::flood(std::string path_prefix, std::size_t bytes) {
  Fault fault;
  fault.method = "GET";
  fault.path_prefix = std::move(path_prefix);
  fault.status = 200;
  fault.filler_bytes = bytes;
  return fault;
}

Fault Fault::flood_without_length(std::string path_prefix, std::size_t bytes) {
  Fault fault = flood(std::move(path_prefix), bytes);
  fault.announce_length = false;
  return fault;
}

Fault Fault::drip(std::string method, std::string path_prefix, std::size_t bytes, std::chrono::milliseconds every) {
  Fault fault = flood(std::move(path_prefix), bytes);
  // `flood` has set GET, so the method is overwritten afterwards. One filler byte goes out per
  // `every`: 100 bytes at 50 ms take about 5 seconds.
  fault.method = std::move(method);
  fault.drip_every = every;
  return fault;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (same_name(n, name)) return v;
  return std::nullopt;
}

FaultProxy::FaultProxy(std::string upstream) : upstream_(std::move(upstream)) {
  auto handler = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
  auto& routes = server_.routes();
  // HEAD needs no route of its own: httplib gives it to the Get handlers, and `handle` tells the
  // two apart by method.
  routes.Get(".*", handler);
  routes.Put(".*", handler);
  routes.Delete(".*", handler);
  routes.Options(".*", handler);
  server_.start();
}

FaultProxy::~FaultProxy() {
  {
    std::lock_guard lock(mutex_);
    // Changed under the lock, so that a handler cannot test the flag, miss the notification and
    // then sleep its full delay.
    stopping_ = true;
  }
  stopping_changed_.notify_all();
  // Comes after the wake-up, so handlers held in a delay can finish.
  server_.stop();
}

void FaultProxy::script(Fault fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(std::move(fault));
}

std::vector<RecordedRequest> FaultProxy::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int FaultProxy::most_at_once() const {
  std::lock_guard lock(mutex_);
  return most_at_once_;
}

std::optional<Fault> FaultProxy::take_fault(const std::string& method, const std::string& target) {
  std::lock_guard lock(mutex_);
  // Faults are tried in script order, and spent ones stay in the list but are skipped. With PUT
  // faults of 2 and 1 times, the first two PUTs take the first fault, the third takes the second,
  // and a fourth takes none.
  for (auto& fault : faults_) {
    if (fault.times <= 0) continue;
    // An empty method matches every request.
    if (!fault.method.empty() && fault.method != method) continue;
    if (!target.starts_with(fault.path_prefix)) continue;
    --fault.times;
    // Returned as a copy, because `script` may grow the vector once the lock is released.
    return fault;
  }
  return std::nullopt;
}

void FaultProxy::handle(const httplib::Request& request, httplib::Response& response) {
  RecordedRequest recorded{request.method, request.target, {}};
  for (const auto& [name, value] : request.headers) recorded.headers.emplace_back(name, value);
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(recorded);
    // The count is raised before it is compared, so this request is part of the peak.
    most_at_once_ = std::max(most_at_once_, ++at_once_);
  }
  // Lowers the count on every way out of `handle`. Content providers run after it has returned, so
  // a body still being streamed is not counted.
  struct Answered {
    FaultProxy& proxy;
    ~Answered() {
      std::lock_guard lock(proxy.mutex_);
      --proxy.at_once_;
    }
  } answered{*this};
  const std::optional<Fault> fault = take_fault(request.method, request.target);
  if (fault && fault->delay.count() > 0) {
    std::unique_lock lock(mutex_);
    // Waiting releases `mutex_`, so other requests go on during the delay.
    stopping_changed_.wait_for(lock, fault->delay, [this] { return stopping_; });
  }
  if (fault && fault->drop_connection) {
    response.status = 200;
    // Announcing 1000 bytes and sending 7 lets the client tell that the body is incomplete.
    response.set_content_provider(
        1000, "application/octet-stream",
        [](std::size_t, std::size_t, httplib::DataSink& sink) {
          sink.write("partial", 7);
          return false;  // abandons the answer: the client sees the connection close mid-body
        });
    return;
  }
  if (fault && fault->status) {
    response.status = *fault->status;
    for (const auto& [name, value] : fault->headers) response.set_header(name, value);
    if (fault->filler_bytes == 0) {
      response.body = fault->body;
      return;
    }
    // The providers below run after `handle` returns, when `fault` is gone, so they hold copies of
    // what they need.
    const std::string head = fault->body;
    if (fault->drip_every.count() > 0) {
      response.set_content_provider(
          head.size() + fault->filler_bytes, "application/octet-stream",
          [this, head, every = fault->drip_every](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset < head.size()) return sink.write(head.data() + offset, head.size() - offset);
            std::unique_lock lock(mutex_);
            // True only when the proxy is stopping; a timeout means the next byte is due.
            if (stopping_changed_.wait_for(lock, every, [this] { return stopping_; })) return false;
            // Released before the write, so that a slow reader does not block other requests.
            lock.unlock();
            return sink.write("x", 1);
          });
      return;
    }
    if (!fault->announce_length) {
      const std::size_t total = head.size() + fault->filler_bytes;
      response.set_chunked_content_provider(
          "application/octet-stream",
          [head, total, filler = std::string(64 * 1024, 'x')](std::size_t offset, httplib::DataSink& sink) {
            // Without an announced length the provider must end the body itself. A head of 10 and
            // 100000 filler bytes go out as 10, 65536 and 34464, and the call at offset 100010
            // ends it.
            if (offset >= total) {
              sink.done();
              return true;
            }
            if (offset < head.size()) return sink.write(head.data() + offset, head.size() - offset);
            return sink.write(filler.data(), std::min(filler.size(), total - offset));
          });
      return;
    }
    response.set_content_provider(
        head.size() + fault->filler_bytes, "application/octet-stream",
        [head, filler = std::string(64 * 1024, 'x')](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          if (offset < head.size()) return sink.write(head.data() + offset, std::min(length, head.size() - offset));
          // `length` is what remains of the announced size, so the last piece cannot overshoot it.
          return sink.write(filler.data(), std::min(length, filler.size()));
        });
    return;
  }
  // Without an upstream, only scripted answers are possible.
  if (upstream_.empty()) {
    response.status = 502;
    return;
  }

  httplib::Client upstream(upstream_);
  upstream.set_url_encode(false);  // the target is already encoded, and must reach upstream as signed
  // The server may be slow to answer on a busy machine: the library's five seconds would turn an answer that is
  // still coming into a 502 while the server goes on to carry the request out.
  upstream.set_read_timeout(120, 0);
  upstream.set_write_timeout(120, 0);
  httplib::Headers headers;
  // The REMOTE_ and LOCAL_ entries are added by httplib's server to describe the connection; the
  // client did not send them.
  for (const auto& [name, value] : request.headers)
    if (!is_hop_header(name) && !name.starts_with("REMOTE_") && !name.starts_with("LOCAL_"))
      headers.emplace(name, value);
  const std::string content_type = request.get_header_value("Content-Type");
  httplib::Result result = [&] {
    if (request.method == "HEAD") return upstream.Head(request.target, headers);
    if (request.method == "PUT") return upstream.Put(request.target, headers, request.body, content_type);
    if (request.method == "DELETE") return upstream.Delete(request.target, headers);
    return upstream.Get(request.target, headers);
  }();
  // No answer arrived from upstream at all; an error status it did send is passed on below.
  if (!result) {
    response.status = 502;
    return;
  }
  response.status = result->status;
  for (const auto& [name, value] : result->headers) {
    if (is_hop_header(name)) continue;
    // A fault can still be set here, when it neither dropped the connection nor had a status.
    if (fault && fault->strip_etag && same_name(name, "ETag")) continue;
    response.set_header(name, value);
  }
  response.body = result->body;
}

}  // namespace vault_sync::testing
