/*
 * Feeds request heads to the reader under small limits and checks progress, refusal status and
 * kept bytes. The table runs each input whole and again byte by byte, since the result must not
 * depend on how the network splits it.
 */
#include "pairing/request_head.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

using Progress = RequestHeadReader::Progress;

TEST(RequestHead, CompleteHeadsAndTheRefusalOfEachBound) {
  const RequestHeadLimits limits{.request_line = 40, .header_line = 30, .header_count = 3, .head = 120};
  const std::string line = "GET /pair?token=ABC HTTP/1.1\r\n";
  // The shared request line has 28 characters, 30 bytes with its CRLF. In the oversized head, each
  // header is 29 characters and so within its bound of 30, and three are allowed; yet 30 + 3 * 31
  // = 123 bytes exceed 120, so the total alone refuses it. The NUL case passes its length
  // explicitly, because a plain C string would end at the NUL.
  const struct {
    const char* what;
    std::string bytes;
    Progress progress;
    int refusal;
  } cases[] = {
      {"a request with CRLF", line + "Host: a\r\n\r\n", Progress::Complete, 0},
      {"a request with LF alone", "GET /pair HTTP/1.1\nHost: a\n\n", Progress::Complete, 0},
      {"no header at all", line + "\r\n", Progress::Complete, 0},
      {"an empty body announced", line + "Content-Length: 0\r\n\r\n", Progress::Complete, 0},
      {"not complete yet", line + "Host: a\r\n", Progress::NeedMore, 0},
      {"a request line without end", std::string(41, 'a'), Progress::Refused, 414},
      {"a request line at its bound", std::string(40, 'a'), Progress::NeedMore, 0},
      {"a header line without end", line + "X: " + std::string(28, 'b'), Progress::Refused, 431},
      {"a header line at its bound, with its CR", line + "X: " + std::string(27, 'b') + "\r", Progress::NeedMore, 0},
      {"too many headers", line + "A: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n", Progress::Refused, 431},
      {"a head too large", line + "A: " + std::string(26, 'a') + "\r\nB: " + std::string(26, 'b') + "\r\nC: " +
                               std::string(26, 'c') + "\r\n",
       Progress::Refused, 431},
      {"a body announced", line + "content-length: 5\r\n\r\nhello", Progress::Refused, 413},
      {"a body in chunks", line + "Transfer-Encoding: chunked\r\n\r\n", Progress::Refused, 413},
      {"a header without a colon", line + "nonsense\r\n", Progress::Refused, 400},
      {"a NUL byte", std::string("GET /\0", 6), Progress::Refused, 400},
  };
  for (const auto& c : cases) {
    // Fed all at once, and a byte at a time.
    RequestHeadReader whole(limits);
    EXPECT_EQ(whole.take(c.bytes), c.progress) << c.what;
    EXPECT_EQ(whole.refusal(), c.refusal) << c.what;
    RequestHeadReader dripped(limits);
    Progress last = Progress::NeedMore;
    // Keeps feeding after a refusal or completion, so the last value also shows that the outcome
    // does not change.
    for (const char byte : c.bytes) last = dripped.take(std::string_view(&byte, 1));
    EXPECT_EQ(last, c.progress) << c.what;
    if (c.progress == Progress::Complete) EXPECT_EQ(whole.head(), c.bytes) << c.what;
    // A refusal empties the buffer, so no partial head is left to read.
    if (c.progress == Progress::Refused) EXPECT_TRUE(whole.head().empty()) << c.what;
  }
}

TEST(RequestHead, BytesAfterTheHeadAreNotKept) {
  RequestHeadReader reader;
  EXPECT_EQ(reader.take("GET / HTTP/1.1\r\n\r\nGET /more HTTP/1.1\r\n"), Progress::Complete);
  EXPECT_EQ(reader.head(), "GET / HTTP/1.1\r\n\r\n");
  // Far more than the 8192 bytes allowed for a head, yet no refusal: a completed reader does not
  // look at further bytes.
  EXPECT_EQ(reader.take(std::string(100'000, 'x')), Progress::Complete);
  EXPECT_EQ(reader.head(), "GET / HTTP/1.1\r\n\r\n");
}

TEST(RequestHead, RefusalsAreShortAnswersThatCloseTheConnection) {
  EXPECT_EQ(refusal_answer(431),
            "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(refusal_answer(408), "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

}  // namespace
}  // namespace vault_sync
