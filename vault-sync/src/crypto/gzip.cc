#include "crypto/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace vault_sync {
namespace {

constexpr int kLevel = 6;
constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper instead of zlib's
constexpr int kMemLevel = 8;
constexpr int kOperatingSystemUnknown = 255;
// zlib counts in 32-bit units: feed larger inputs in slices.
constexpr std::size_t kMaxSlice = std::numeric_limits<uInt>::max();

std::string zlib_text(const z_stream& stream, int code) {
  if (stream.msg != nullptr) return stream.msg;
  switch (code) {
    case Z_MEM_ERROR: return "insufficient memory";
    case Z_BUF_ERROR: return "unexpected end of gzip stream";
    case Z_STREAM_ERROR: return "invalid compression state";
    case Z_VERSION_ERROR: return "incompatible zlib version";
    default: return "zlib error " + std::to_string(code);
  }
}

}  // namespace

Result<std::vector<std::uint8_t>, std::string> gzip_compress(std::span<const std::uint8_t> data) {
  z_stream stream{};
  int code = deflateInit2(&stream, kLevel, Z_DEFLATED, kGzipWindowBits, kMemLevel, Z_DEFAULT_STRATEGY);
  if (code != Z_OK) return zlib_text(stream, code);

  gz_header header{};  // no text flag, time 0, no extra, name or comment, no header CRC
  header.os = kOperatingSystemUnknown;
  code = deflateSetHeader(&stream, &header);
  if (code != Z_OK) {
    std::string text = zlib_text(stream, code);
    deflateEnd(&stream);
    return text;
  }

  std::vector<std::uint8_t> out;
  out.resize(std::min<std::size_t>(deflateBound(&stream, static_cast<uLong>(std::min(data.size(), kMaxSlice))) + 64,
                                   kMaxSlice));
  std::size_t consumed = 0;
  std::size_t produced = 0;
  do {
    const std::size_t slice = std::min(data.size() - consumed, kMaxSlice);
    stream.next_in = const_cast<Bytef*>(data.data() + consumed);
    stream.avail_in = static_cast<uInt>(slice);
    const int flush = consumed + slice == data.size() ? Z_FINISH : Z_NO_FLUSH;
    do {
      if (produced == out.size()) out.resize(out.size() * 2);
      stream.next_out = out.data() + produced;
      stream.avail_out = static_cast<uInt>(std::min(out.size() - produced, kMaxSlice));
      const uInt before = stream.avail_out;
      code = deflate(&stream, flush);
      produced += before - stream.avail_out;
      if (code == Z_STREAM_ERROR || (code == Z_BUF_ERROR && stream.avail_out != 0)) {
        std::string text = zlib_text(stream, code);
        deflateEnd(&stream);
        return text;
      }
    } while (stream.avail_out == 0 || (flush == Z_FINISH && code != Z_STREAM_END));
    consumed += slice;
  } while (consumed < data.size());
  deflateEnd(&stream);
  out.resize(produced);
  return out;
}

Result<bool, std::string> gzip_decompress_into(std::span<const std::uint8_t> input, const InflateSink& sink) {
  z_stream stream{};
  int code = inflateInit2(&stream, kGzipWindowBits);
  if (code != Z_OK) return zlib_text(stream, code);
  const auto fail = [&](int failed) {
    std::string text = zlib_text(stream, failed);
    inflateEnd(&stream);
    return Result<bool, std::string>(std::move(text));
  };

  std::vector<std::uint8_t> piece(kInflatePieceBytes);
  std::size_t consumed = 0;
  for (;;) {
    const std::size_t slice = std::min(input.size() - consumed, kMaxSlice);
    stream.next_in = const_cast<Bytef*>(input.data() + consumed);
    stream.avail_in = static_cast<uInt>(slice);
    stream.next_out = piece.data();
    stream.avail_out = static_cast<uInt>(piece.size());
    const uInt in_before = stream.avail_in;
    code = inflate(&stream, Z_NO_FLUSH);
    consumed += in_before - stream.avail_in;
    const std::size_t produced = piece.size() - stream.avail_out;
    if ((code == Z_OK || code == Z_STREAM_END || code == Z_BUF_ERROR) && produced > 0 &&
        !sink(std::span(piece.data(), produced))) {
      inflateEnd(&stream);
      return false;
    }
    if (code == Z_STREAM_END) break;
    // Each round either takes input or fills the piece; a round that does neither has run out of input.
    const bool stalled = in_before == stream.avail_in && produced == 0;
    if (code == Z_OK && !stalled) continue;
    if (code == Z_BUF_ERROR && stream.avail_out == 0) continue;  // only the output was full
    return fail(code == Z_OK || code == Z_BUF_ERROR ? Z_BUF_ERROR : code);  // input exhausted before the end
  }
  inflateEnd(&stream);
  return true;
}

Result<std::vector<std::uint8_t>, std::string> gzip_decompress(std::span<const std::uint8_t> input) {
  std::vector<std::uint8_t> out;
  auto done = gzip_decompress_into(input, [&](std::span<const std::uint8_t> piece) {
    out.insert(out.end(), piece.begin(), piece.end());
    return true;
  });
  if (!done) return std::move(done).error();
  return out;
}

}  // namespace vault_sync
