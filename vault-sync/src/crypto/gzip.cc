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

Result<std::size_t, std::string> gzip_append(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out,
                                             std::size_t room_after) {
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

  // Room for the largest member this input can give, taken at once: the buffer is never copied while it fills.
  const std::size_t start = out.size();
  out.resize(start + deflateBound(&stream, static_cast<uLong>(data.size())) + room_after);
  std::size_t consumed = 0;
  std::size_t produced = start;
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
        out.resize(start);
        return text;
      }
    } while (stream.avail_out == 0 || (flush == Z_FINISH && code != Z_STREAM_END));
    consumed += slice;
  } while (consumed < data.size());
  deflateEnd(&stream);
  out.resize(produced);
  return produced - start;
}

Result<std::vector<std::uint8_t>, std::string> gzip_compress(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  auto appended = gzip_append(data, out, 0);
  if (!appended) return std::move(appended).error();
  return out;
}

struct GzipInflater::State {
  z_stream stream{};
  bool open = false;
  std::vector<std::uint8_t> piece = std::vector<std::uint8_t>(kInflatePieceBytes);
  ~State() {
    if (open) inflateEnd(&stream);
  }
};

GzipInflater::GzipInflater() : state_(std::make_unique<State>()) {
  const int code = inflateInit2(&state_->stream, kGzipWindowBits);
  if (code == Z_OK) {
    state_->open = true;
  } else {
    failure_ = zlib_text(state_->stream, code);
  }
}

GzipInflater::~GzipInflater() = default;

Result<bool, std::string> GzipInflater::feed(std::span<const std::uint8_t> input, const InflateSink& sink) {
  if (failure_) return *failure_;
  if (ended_) return true;
  z_stream& stream = state_->stream;
  std::vector<std::uint8_t>& piece = state_->piece;
  std::size_t consumed = 0;
  for (;;) {
    const std::size_t slice = std::min(input.size() - consumed, kMaxSlice);
    stream.next_in = const_cast<Bytef*>(input.data() + consumed);
    stream.avail_in = static_cast<uInt>(slice);
    stream.next_out = piece.data();
    stream.avail_out = static_cast<uInt>(piece.size());
    const uInt in_before = stream.avail_in;
    const int code = inflate(&stream, Z_NO_FLUSH);
    consumed += in_before - stream.avail_in;
    const std::size_t produced = piece.size() - stream.avail_out;
    if ((code == Z_OK || code == Z_STREAM_END || code == Z_BUF_ERROR) && produced > 0 &&
        !sink(std::span(piece.data(), produced))) {
      return false;
    }
    if (code == Z_STREAM_END) {
      ended_ = true;
      return true;
    }
    if (code != Z_OK && code != Z_BUF_ERROR) {
      failure_ = zlib_text(stream, code);
      return *failure_;
    }
    // Go on while input is left or the piece was filled (more output may be waiting); otherwise this input is
    // used up and the member goes on in the next one.
    if (consumed < input.size() || stream.avail_out == 0) continue;
    return true;
  }
}

Result<bool, std::string> gzip_decompress_into(std::span<const std::uint8_t> input, const InflateSink& sink) {
  GzipInflater inflater;
  auto fed = inflater.feed(input, sink);
  if (!fed || !*fed) return fed;
  if (!inflater.ended()) return std::string("unexpected end of gzip stream");
  return true;
}

namespace {

// The content length a gzip member states in its last four bytes (little-endian, modulo 2^32), if `stream` is long
// enough to hold a header and a trailer. Only a hint: bytes after the member, or a damaged stream, make it wrong.
std::size_t stated_length(std::span<const std::uint8_t> stream) {
  constexpr std::size_t kHeaderAndTrailer = 10 + 8;
  if (stream.size() < kHeaderAndTrailer) return 0;
  const std::uint8_t* end = stream.data() + stream.size();
  return static_cast<std::size_t>(end[-4]) | static_cast<std::size_t>(end[-3]) << 8 |
         static_cast<std::size_t>(end[-2]) << 16 | static_cast<std::size_t>(end[-1]) << 24;
}

}  // namespace

Result<std::optional<std::vector<std::uint8_t>>, std::string> gzip_decompress(std::span<const std::uint8_t> input,
                                                                               std::size_t limit) {
  using Outcome = Result<std::optional<std::vector<std::uint8_t>>, std::string>;
  z_stream stream{};
  int code = inflateInit2(&stream, kGzipWindowBits);
  if (code != Z_OK) return zlib_text(stream, code);

  // Sized once: one byte more than the stated length (within the limit), so that a member of that length ends
  // without a growth to find out. A stated length beyond what deflate can expand the input to is a lie: it is cut
  // there, so a hostile trailer alone cannot make this allocate much.
  constexpr std::size_t kMaxDeflateRatio = 1032;
  const std::size_t expandable = input.size() > static_cast<std::size_t>(-1) / kMaxDeflateRatio
                                     ? static_cast<std::size_t>(-1)
                                     : input.size() * kMaxDeflateRatio;
  const std::size_t stated = std::min(stated_length(input), expandable);
  // Up to one byte past the limit is held, to tell content of exactly `limit` bytes from longer content.
  const std::size_t most = limit == static_cast<std::size_t>(-1) ? limit : limit + 1;
  std::vector<std::uint8_t> out(std::min(stated + 1, most));
  std::size_t produced = 0;
  std::size_t consumed = 0;
  for (;;) {
    if (produced == out.size()) {
      if (produced == most) break;  // more content than the limit allows
      out.resize(std::min(std::max<std::size_t>(out.size() * 2, kInflatePieceBytes), most));
    }
    const std::size_t slice = std::min(input.size() - consumed, kMaxSlice);
    stream.next_in = const_cast<Bytef*>(input.data() + consumed);
    stream.avail_in = static_cast<uInt>(slice);
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(std::min(out.size() - produced, kMaxSlice));
    const uInt in_before = stream.avail_in;
    const uInt out_before = stream.avail_out;
    code = inflate(&stream, Z_NO_FLUSH);
    consumed += in_before - stream.avail_in;
    produced += out_before - stream.avail_out;
    if (code == Z_STREAM_END) {
      inflateEnd(&stream);
      if (produced > limit) return Outcome(std::optional<std::vector<std::uint8_t>>());
      out.resize(produced);
      return Outcome(std::optional<std::vector<std::uint8_t>>(std::move(out)));
    }
    // Each round either takes input or fills the buffer; a round that does neither has run out of input.
    const bool stalled = in_before == stream.avail_in && out_before == stream.avail_out;
    if (code == Z_OK && !stalled) continue;
    if (code == Z_BUF_ERROR && stream.avail_out == 0) continue;  // only the output was full
    std::string text = zlib_text(stream, code == Z_OK || code == Z_BUF_ERROR ? Z_BUF_ERROR : code);
    inflateEnd(&stream);
    return text;
  }
  inflateEnd(&stream);
  return Outcome(std::optional<std::vector<std::uint8_t>>());
}

}  // namespace vault_sync
