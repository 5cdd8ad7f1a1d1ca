#pragma once
// Gzip (RFC 1952) through zlib, in the one form the stored objects use: a single member, deflate at level 6, and
// the fixed 10-byte header 1f 8b 08 00 00 00 00 00 00 ff (no name, comment or extra field, modification time 0,
// operating system 255). zlib's own gzip wrapper would write this machine's operating-system code instead, which
// other readers of the format do not expect byte for byte, so the header is set explicitly. Pure and thread-safe.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "records/result.h"

namespace vault_sync {

// The whole of `data` as one gzip member. Failure (zlib refusing to start, which only a lack of memory causes):
// zlib's own text.
Result<std::vector<std::uint8_t>, std::string> gzip_compress(std::span<const std::uint8_t> data);

// The content of the first gzip member of `stream`, read to its end with the trailer's CRC-32 and size checked;
// bytes after that member are ignored. Failure: the decoder's text, for instance "incorrect header check",
// "invalid block type", "incorrect data check", "incorrect length check" or "unexpected end of gzip stream".
Result<std::vector<std::uint8_t>, std::string> gzip_decompress(std::span<const std::uint8_t> stream);

}  // namespace vault_sync
