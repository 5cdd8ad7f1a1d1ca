#pragma once
// Gzip (RFC 1952) through zlib, in the one form the stored objects use: a single member, deflate at level 6, and
// the fixed 10-byte header 1f 8b 08 00 00 00 00 00 00 ff (no name, comment or extra field, modification time 0,
// operating system 255). zlib's own gzip wrapper would write this machine's operating-system code instead, which
// other readers of the format do not expect byte for byte, so the header is set explicitly. Pure and thread-safe.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/result.h"

namespace vault_sync {

// The whole of `data` as one gzip member. Failure (zlib refusing to start, which only a lack of memory causes):
// zlib's own text.
Result<std::vector<std::uint8_t>, std::string> gzip_compress(std::span<const std::uint8_t> data);

// Appends the gzip member of `data` to `out` and returns its length. `out` is grown once, to room for the largest
// member `data` can give and `room_after` bytes beyond it, so a caller can add what follows the member without
// another allocation. On failure `out` is as it was.
Result<std::size_t, std::string> gzip_append(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out,
                                             std::size_t room_after);

// Receives decompressed bytes piece by piece, in order; returning false stops the decompression.
using InflateSink = std::function<bool(std::span<const std::uint8_t>)>;

// Decompresses the first gzip member of `stream` into `sink`, in pieces of at most kInflatePieceBytes, so that the
// output is never held whole: memory stays bounded however far the stream expands. The member is read to its end
// with the trailer's CRC-32 and size checked, which comes after the last piece; bytes after the member are ignored.
// True when the member ended well; false when the sink stopped it. Failure: the decoder's text, for instance
// "incorrect header check", "invalid block type", "incorrect data check", "incorrect length check" or
// "unexpected end of gzip stream" (the sink may have had part of the output by then).
inline constexpr std::size_t kInflatePieceBytes = 64 * 1024;
Result<bool, std::string> gzip_decompress_into(std::span<const std::uint8_t> stream, const InflateSink& sink);

// `gzip_decompress_into` for a stream that itself arrives in pieces (read from a file, say), so that neither the
// stream nor its content is ever held whole. Not thread-safe; one instance per stream.
class GzipInflater {
 public:
  GzipInflater();
  ~GzipInflater();
  GzipInflater(const GzipInflater&) = delete;
  GzipInflater& operator=(const GzipInflater&) = delete;

  // Decompresses the next piece of the stream into `sink`, in pieces of at most kInflatePieceBytes. True when the
  // piece was taken (bytes after the member's end are ignored); false when the sink stopped it. Failure: the
  // decoder's text (then every later call fails with it too).
  Result<bool, std::string> feed(std::span<const std::uint8_t> input, const InflateSink& sink);
  // Whether the member has ended, its trailer checked. A stream whose input ran out before: "unexpected end of
  // gzip stream".
  bool ended() const { return ended_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::optional<std::string> failure_;
  bool ended_ = false;
};

// The content of the first gzip member of `stream`, held whole; the checks and failures of
// `gzip_decompress_into`. The content is inflated straight into one buffer, sized once from the length the
// member's trailer states; the buffer grows only when that length is wrong (a member of 4 GiB or more, whose
// trailer holds the length modulo 2^32, or a damaged stream, which then fails its checks). None when the content
// is longer than `limit`: decompression stops there, having held no more than `limit` bytes of it.
Result<std::optional<std::vector<std::uint8_t>>, std::string> gzip_decompress(
    std::span<const std::uint8_t> stream, std::size_t limit = static_cast<std::size_t>(-1));

}  // namespace vault_sync
