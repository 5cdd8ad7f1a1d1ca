/*
 * Collects a request head byte by byte and decides as early as possible whether to go on, finish
 * or refuse. take() stores each byte and checks the bounds, end_line() judges every finished line,
 * and refuse() records the status and empties the buffer. Once progress_ leaves NeedMore it stays
 * put, which makes later calls harmless.
 */
#include "pairing/request_head.h"

#include <algorithm>

namespace vault_sync {
namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

RequestHeadReader::Progress RequestHeadReader::refuse(int status) {
  refusal_ = status;
  progress_ = Progress::Refused;
  head_.clear();
  head_.shrink_to_fit();
  return progress_;
}

RequestHeadReader::Progress RequestHeadReader::end_line() {
  std::string_view line = std::string_view(head_).substr(line_start_);
  line.remove_suffix(1);  // the LF
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++lines_;
  line_start_ = head_.size();
  // This holds for an empty first line too: it counts as the request line and does not end the
  // head.
  if (lines_ == 1) return Progress::NeedMore;  // the request line: httplib reads it
  if (line.empty()) return progress_ = Progress::Complete;
  // lines_ includes the request line, hence the subtraction: with a limit of 32, the 33rd header
  // is refused.
  if (lines_ - 1 > limits_.header_count) return refuse(431);
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return refuse(400);
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = trimmed(line.substr(colon + 1));
  // Only the exact text "0" passes; "00" or an empty value is refused as well.
  if (same_name(name, "Transfer-Encoding") || (same_name(name, "Content-Length") && value != "0")) return refuse(413);
  return Progress::NeedMore;
}

RequestHeadReader::Progress RequestHeadReader::take(std::string_view bytes) {
  for (const char c : bytes) {
    if (progress_ != Progress::NeedMore) break;
    if (c == '\0') return refuse(400);
    // Tested before the byte is stored, so head_ never grows past the limit.
    if (head_.size() == limits_.head) return refuse(431);
    head_.push_back(c);
    if (c == '\n') {
      if (end_line() != Progress::NeedMore) break;
      continue;
    }
    const std::size_t line_length = head_.size() - line_start_;
    // A CR may still end the line: the bound counts the line without its end.
    const std::size_t counted = c == '\r' ? line_length - 1 : line_length;
    if (lines_ == 0 && counted > limits_.request_line) return refuse(414);
    if (lines_ > 0 && counted > limits_.header_line) return refuse(431);
  }
  return progress_;
}

std::string refusal_answer(int status) {
  const char* reason = "Bad Request";
  switch (status) {
    case 408: reason = "Request Timeout"; break;
    case 413: reason = "Payload Too Large"; break;
    case 414: reason = "URI Too Long"; break;
    case 431: reason = "Request Header Fields Too Large"; break;
    case 503: reason = "Service Unavailable"; break;
    // Any other status is sent as 400, so that code and reason agree.
    default: status = 400; break;
  }
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace vault_sync
