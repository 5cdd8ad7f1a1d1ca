#pragma once
// The object store client's HTTP transport, on libcurl. HTTPS always verifies the server's certificate and host
// name; redirects are never followed (they would resend the signed authorisation); the path is sent exactly as
// given (no dot-segment squashing, so the path received is the path signed); a connect time limit and a low-speed
// abort end a stalled exchange, and a deadline that grows with the bytes moved ends one that merely drips; a
// cancelled `CancelSignal` aborts a running request. Nothing is logged: no verbose
// output and no header dumps.
//
// Thread-safety: one `HttpClient` may send any number of requests at once from different threads; each keeps its
// connection for the next request sent from whichever thread.
//
// A 2xx answer that announces its length gets a body buffer of that length at once (within the request's limit),
// so a large object is never copied while it arrives.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/byte_sink.h"
#include "records/result.h"
#include "store/cancel_signal.h"

namespace vault_sync {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The most of a response body that is held in memory, unless a request allows more for a successful answer (a
// content object may be as large as the file it holds). Above anything a store sends a well-behaved client.
inline constexpr std::size_t kMaxResponseBodyBytes = 64 * 1024 * 1024;
inline constexpr std::size_t kNoBodyLimit = static_cast<std::size_t>(-1);
// Connections a client keeps open between requests unless told otherwise.
inline constexpr std::size_t kKeptConnections = 16;

struct HttpRequest {
  std::string method;  // "GET", "PUT", "HEAD" or "DELETE"
  std::string url;     // its path is sent byte for byte
  HttpHeaders headers;
  std::optional<std::span<const std::uint8_t>> body;  // PUT only; borrowed for the call
  // The most of a 2xx answer's body taken; any other answer's body is cut at kMaxResponseBodyBytes.
  std::size_t max_success_body = kMaxResponseBodyBytes;
  // When set, asked how much of a 2xx answer's body may be held: before its first bytes are kept, with the length
  // the answer announces (or what has arrived, when it announces none), and again whenever the body outgrows what
  // was granted. False drops the body there and ends the exchange; the response then has `body_refused` set.
  std::function<bool(std::size_t)> grant_body{};
  // When set, a 2xx answer's body is handed to it piece by piece as it arrives instead of being kept in `body`
  // (no limit then applies, and `grant_body` is not asked). An error it returns ends the exchange; the response
  // then carries that error in `body_sink_error`.
  ByteSink take_body{};
  // With `take_body`: asked once before the first piece of a 2xx answer's body is handed on, with the length the
  // answer announces (none when it announces none, as a chunked answer does). An error it returns ends the exchange
  // before anything is handed on, like an error of `take_body`. libcurl never hands on more than an announced
  // length: a longer answer is cut there.
  std::function<Result<void>(std::optional<std::uint64_t> announced)> admit_body{};
  // Never sent twice. libcurl sends a request again on a fresh connection when the connection it reused closes
  // before any answer; a request that must reach the store at most once (a conditional write, whose first copy may
  // have been carried out) ends there instead, as a connection failure.
  bool send_once = false;
};

// The text of a transport failure whose connection closed before any answer arrived, where the request was not
// (or could not be) sent again: a conditional write whose outcome is unknown, or a body that could not be sent anew.
inline constexpr const char* kConnectionClosedText = "connection closed before the store answered; not sent again";

struct HttpResponse {
  long status = 0;
  HttpHeaders headers;  // of the final response, names as received, values without surrounding blanks
  std::vector<std::uint8_t> body;
  // Set when the exchange broke after the status line had arrived (the body is then incomplete): the client's text.
  std::optional<std::string> transfer_error;
  // Set when the body ran over its limit, or announced a length over it: the exchange was ended there,
  // `transfer_error` is set and `body` holds no more than the limit.
  bool body_too_large = false;
  // Set when `grant_body` refused the body: the exchange was ended there and `transfer_error` is set.
  bool body_refused = false;
  // The error `take_body` returned: the exchange was ended there and `transfer_error` is set.
  std::optional<SyncError> body_sink_error;

  // The first header named `name` (ASCII case-insensitive), if any.
  std::optional<std::string_view> header(std::string_view name) const;
};

struct HttpClientOptions {
  std::chrono::milliseconds connect_timeout{10'000};
  // An exchange slower than `low_speed_bytes` per second for `low_speed_time` is abandoned, waiting for an answer
  // included.
  long low_speed_bytes = 1;
  std::chrono::seconds low_speed_time{30};
  // Plain "http://" URLs are refused unless this is set (only the loopback test endpoint sets it).
  bool allow_plain_http = false;
  // Extra trusted certificates (a loopback HTTPS test server's); verification itself is never turned off.
  std::string ca_file;
  // Bypass any proxy from the environment (loopback endpoints).
  bool no_proxy = false;
  // The whole exchange, connecting included, ends after this long with a transport failure (or `transfer_error`
  // once the status line has arrived). 0: no limit beyond the stall rule above.
  std::chrono::milliseconds total_timeout{0};
  // A deadline that grows with what the exchange moves: it ends `deadline_floor` after its start plus one second for
  // every `deadline_bytes_per_second` bytes of its request body sent and of the answer's body received so far, with a
  // transport failure (or `transfer_error`) whose text is kDeadlineText. An exchange that keeps moving at that pace
  // on average meets it however large its body; one that drips fails after about the floor. 0: no deadline.
  std::chrono::milliseconds deadline_floor{0};
  std::uint64_t deadline_bytes_per_second = 4096;
  // Connections kept open between requests for the next ones: at least as many as requests go out at once.
  std::size_t kept_connections = kKeptConnections;
};

// The text of an exchange that ran past its deadline (`HttpClientOptions::deadline_floor`), before " after <n>
// seconds".
inline constexpr const char* kDeadlineText = "the request timed out";

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends one request and waits for the whole answer. Any status is a response (a redirect status included).
  // SyncError::Store with libcurl's description when no status line arrived: bad URL, refused protocol, name
  // resolution, connection, TLS, time limits, or cancellation; kConnectionClosedText when a reused connection
  // closed and the request was not sent again (a `send_once` request, or a body that cannot be sent anew).
  Result<HttpResponse> send(const HttpRequest& request, const CancelSignal& cancel) const;

 private:
  struct Pool;
  HttpClientOptions options_;
  std::unique_ptr<Pool> pool_;
};

}  // namespace vault_sync
