#include "store/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "records/byte_sink.h"

namespace vault_sync {
namespace {

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

struct Exchange {
  std::span<const std::uint8_t> upload;
  std::size_t uploaded = 0;
  HttpResponse response;
  const CancelSignal* cancel = nullptr;
  CURL* handle = nullptr;
  std::size_t max_success_body = kMaxResponseBodyBytes;
  const std::function<bool(std::size_t)>* grant_body = nullptr;
  const ByteSink* take_body = nullptr;
  const std::function<Result<void>(std::optional<std::uint64_t>)>* admit_body = nullptr;
  bool body_started = false;
  std::size_t granted = 0;
  bool send_once = false;
  int connections = 0;  // how often the request was about to go out on a connection
  bool resend_refused = false;
  // The deadline: the exchange's start, its floor and pace (`HttpClientOptions`), and when it was passed.
  std::chrono::steady_clock::time_point started;
  std::chrono::milliseconds deadline_floor{0};
  std::uint64_t deadline_pace = 1;
  std::optional<std::chrono::steady_clock::duration> overran;
};

// Before a 2xx body's bytes are kept: its buffer sized from the announced length, and its bytes granted. False
// when the grant is refused, or when the announced length is over the limit (`body_too_large` set).
bool admit_success_body(Exchange& exchange, std::size_t arriving) {
  auto& body = exchange.response.body;
  std::size_t needed = body.size() + arriving;
  if (!exchange.body_started) {
    exchange.body_started = true;
    curl_off_t announced = -1;
    curl_easy_getinfo(exchange.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced > 0 && static_cast<std::uint64_t>(announced) > exchange.max_success_body) {
      exchange.response.body_too_large = true;  // not worth reading up to the limit
      return false;
    }
    if (announced > 0) {
      needed = std::max(needed, static_cast<std::size_t>(announced));
      if (exchange.grant_body == nullptr || (*exchange.grant_body)(needed)) {
        exchange.granted = needed;
        body.reserve(static_cast<std::size_t>(announced));
        return true;
      }
      return false;
    }
  }
  if (exchange.grant_body == nullptr || needed <= exchange.granted) return true;
  if (!(*exchange.grant_body)(needed)) return false;
  exchange.granted = needed;
  return true;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new response begins (after an interim 100 Continue, for example): keep only the final one's headers.
    exchange.response.headers.clear();
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    exchange.response.headers.emplace_back(std::string(line.substr(0, colon)),
                                           std::string(trim_blanks(line.substr(colon + 1))));
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  auto& body = exchange.response.body;
  long status = 0;
  curl_easy_getinfo(exchange.handle, CURLINFO_RESPONSE_CODE, &status);
  const bool success = status >= 200 && status <= 299;
  if (success && exchange.take_body != nullptr) {
    if (!exchange.body_started) {
      exchange.body_started = true;
      if (exchange.admit_body != nullptr) {
        curl_off_t announced = -1;
        curl_easy_getinfo(exchange.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        auto admitted = (*exchange.admit_body)(
            announced >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(announced)) : std::nullopt);
        if (!admitted) {
          exchange.response.body_sink_error = std::move(admitted).error();
          return 0;  // ends the exchange with a write error
        }
      }
    }
    auto taken = (*exchange.take_body)(std::span(reinterpret_cast<const std::uint8_t*>(data), size * count));
    if (taken) return size * count;
    exchange.response.body_sink_error = std::move(taken).error();
    return 0;  // ends the exchange with a write error
  }
  const std::size_t limit = success ? exchange.max_success_body : kMaxResponseBodyBytes;
  const std::size_t n = size * count;
  if (success && !admit_success_body(exchange, n)) {
    exchange.response.body_refused = !exchange.response.body_too_large;
    return 0;  // ends the exchange with a write error
  }
  if (!append_within(body, std::span(reinterpret_cast<const std::uint8_t*>(data), n), limit)) {
    exchange.response.body_too_large = true;
    return 0;  // ends the exchange with a write error
  }
  return n;
}

std::size_t on_upload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t n = std::min(size * count, exchange.upload.size() - exchange.uploaded);
  if (n > 0) std::memcpy(buffer, exchange.upload.data() + exchange.uploaded, n);
  exchange.uploaded += n;
  return n;
}

// Called each time the request is about to be sent on a connection: a second time is libcurl's own resend.
int on_prerequest(void* user, char*, char*, int, int) {
  auto& exchange = *static_cast<Exchange*>(user);
  if (++exchange.connections > 1 && exchange.send_once) {
    exchange.resend_refused = true;
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

// Called about once a second, and whenever bytes move: a cancelled request, or one past its deadline, ends. The
// deadline grows with the bytes sent so far, not with the body's whole size: a server that takes a large upload
// a byte at a time would otherwise hold it for as long as the body would take at the pace.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto& exchange = *static_cast<Exchange*>(user);
  if (exchange.cancel->cancelled()) return 1;
  if (exchange.deadline_floor.count() > 0) {
    const std::uint64_t moved = static_cast<std::uint64_t>(std::max<curl_off_t>(sent, 0)) +
                                static_cast<std::uint64_t>(std::max<curl_off_t>(received, 0));
    const auto allowed = exchange.deadline_floor + std::chrono::milliseconds(moved / exchange.deadline_pace * 1000 +
                                                                             moved % exchange.deadline_pace * 1000 /
                                                                                 exchange.deadline_pace);
    const auto elapsed = std::chrono::steady_clock::now() - exchange.started;
    if (elapsed > allowed) {
      exchange.overran = elapsed;
      return 1;
    }
  }
  return 0;
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

}  // namespace

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (equals_ignoring_case(n, name)) return std::string_view(v);
  return std::nullopt;
}

// Idle easy handles kept for reuse, so that their connections to the store stay open between requests.
struct HttpClient::Pool {
  explicit Pool(std::size_t kept) : kept(kept) {}

  const std::size_t kept;
  std::mutex mutex;
  std::vector<CURL*> idle;

  CURL* take() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        CURL* handle = idle.back();
        idle.pop_back();
        curl_easy_reset(handle);
        return handle;
      }
    }
    return curl_easy_init();
  }
  void give_back(CURL* handle) {
    std::lock_guard lock(mutex);
    if (idle.size() < kept) {
      idle.push_back(handle);
    } else {
      curl_easy_cleanup(handle);
    }
  }
  ~Pool() {
    for (CURL* handle : idle) curl_easy_cleanup(handle);
  }
};

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)), pool_(std::make_unique<Pool>(std::max<std::size_t>(options_.kept_connections, 1))) {
  init_curl_once();
}

HttpClient::~HttpClient() = default;

Result<HttpResponse> HttpClient::send(const HttpRequest& request, const CancelSignal& cancel) const {
  if (cancel.cancelled()) return SyncError::store(curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK));
  CURL* handle = pool_->take();
  if (handle == nullptr) return SyncError::store(curl_easy_strerror(CURLE_FAILED_INIT));

  Exchange exchange;
  exchange.started = std::chrono::steady_clock::now();
  exchange.deadline_floor = options_.deadline_floor;
  exchange.deadline_pace = std::max<std::uint64_t>(options_.deadline_bytes_per_second, 1);
  exchange.cancel = &cancel;
  exchange.handle = handle;
  exchange.max_success_body = request.max_success_body;
  if (request.grant_body) exchange.grant_body = &request.grant_body;
  if (request.take_body) exchange.take_body = &request.take_body;
  if (request.admit_body) exchange.admit_body = &request.admit_body;
  char error_text[CURL_ERROR_SIZE] = {};
  HeaderList headers;
  for (const auto& [name, value] : request.headers) headers.add(name + ": " + value);
  headers.add("Expect:");  // no 100-continue round trip before a body

  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, options_.allow_plain_http ? "http,https" : "https");
  curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.ca_file.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, options_.ca_file.c_str());
  if (options_.no_proxy) curl_easy_setopt(handle, CURLOPT_PROXY, "");
  curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.total_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, options_.low_speed_bytes);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.low_speed_time.count()));
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.list);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
  exchange.send_once = request.send_once;
  curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, on_prerequest);
  curl_easy_setopt(handle, CURLOPT_PREREQDATA, &exchange);

  if (request.method == "HEAD") {
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  } else if (request.method == "PUT") {
    exchange.upload = request.body.value_or(std::span<const std::uint8_t>{});
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, on_upload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(exchange.upload.size()));
  } else if (request.method != "GET") {
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  const CURLcode code = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  // The error buffer points into this frame: detach it before the handle goes back to the pool.
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
  pool_->give_back(handle);

  if (code != CURLE_OK) {
    // A reused connection that closed before the answer, when the request was not sent again: refused here, or
    // the body could not be read anew. libcurl's own texts name neither the connection nor what happened.
    if (status == 0 && (exchange.resend_refused || code == CURLE_SEND_FAIL_REWIND))
      return SyncError::store(kConnectionClosedText);
    std::string text = error_text[0] != '\0' ? std::string(error_text) : std::string(curl_easy_strerror(code));
    if (exchange.overran && !cancel.cancelled()) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*exchange.overran).count();
      text = std::string(kDeadlineText) + " after " + std::to_string(seconds) + " seconds";
    }
    if (status == 0) return SyncError::store(std::move(text));
    exchange.response.transfer_error = std::move(text);
  }
  exchange.response.status = status;
  return std::move(exchange.response);
}

}  // namespace vault_sync
