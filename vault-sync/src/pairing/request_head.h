#pragma once
// The head of one HTTP request (its request line and header lines, through the empty line that ends them), read
// as it arrives from a peer that may be hostile, within fixed bounds: a line without end, header lines without
// number or a head that grows without limit are refused as soon as they pass their bound, so what one connection
// holds never exceeds `RequestHeadLimits::head` bytes. A request that announces a body is refused too: the
// pairing route takes none. Lines may end in CRLF or in LF alone. Not thread-safe; one reader per connection.

#include <cstddef>
#include <string>
#include <string_view>

namespace vault_sync {

struct RequestHeadLimits {
  std::size_t request_line = 2048;  // bytes, line end excluded
  std::size_t header_line = 2048;   // bytes of one header line, line end excluded
  std::size_t header_count = 32;
  std::size_t head = 8192;          // bytes of the whole head, line ends included
};

class RequestHeadReader {
 public:
  enum class Progress { NeedMore, Complete, Refused };

  explicit RequestHeadReader(RequestHeadLimits limits = {}) : limits_(limits) {}

  // Takes the next bytes received. Complete once the empty line has arrived (bytes after it are not kept);
  // Refused as soon as a bound is passed or a body is announced. Once complete or refused, later bytes change
  // nothing.
  Progress take(std::string_view bytes);

  // Complete: the head's bytes through its empty line.
  const std::string& head() const { return head_; }
  // Refused: the status to answer with: 400 (a NUL byte or a header line without a colon), 413 (a body: a
  // Content-Length other than 0, or any Transfer-Encoding), 414 (the request line is too long), 431 (a header
  // line too long, too many of them, or the head too large).
  int refusal() const { return refusal_; }

 private:
  Progress refuse(int status);
  Progress end_line();

  const RequestHeadLimits limits_;
  std::string head_;
  std::size_t line_start_ = 0;
  std::size_t lines_ = 0;  // complete lines so far, the request line included
  Progress progress_ = Progress::NeedMore;
  int refusal_ = 0;
};

// The first line of an answer that refuses a request head with `status` (400, 408, 413, 414, 431 or 503), with no
// body, closing the connection.
std::string refusal_answer(int status);

}  // namespace vault_sync
