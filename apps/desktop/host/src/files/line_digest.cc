/*
 * Feeds lines to a streaming hash through a buffer that holds at most 64 KiB, so the digest
 * depends on the bytes alone and not on how they were cut into parts.
 */
#include "files/line_digest.h"

namespace velmora::files {
namespace {

constexpr std::size_t kDigestBytes = 16;
constexpr std::size_t kBlockBytes = 64 * 1024;

}  // namespace

LineDigest::LineDigest() {
  crypto_generichash_init(&state_, nullptr, 0, kDigestBytes);
  pending_.reserve(kBlockBytes);
}

void LineDigest::add(std::string_view line) {
  add_part(line);
  end_line();
}

void LineDigest::add_part(std::string_view part) {
  if (pending_.size() + part.size() > kBlockBytes) flush();
  // A part this large has made the line above flush, so pending_ is empty and hashing the part
  // directly keeps the bytes in order.
  if (part.size() > kBlockBytes) {
    crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(part.data()), part.size());
    return;
  }
  pending_.append(part);
}

void LineDigest::end_line() {
  if (pending_.size() + 1 > kBlockBytes) flush();
  pending_.push_back('\0');
}

void LineDigest::flush() {
  crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(pending_.data()), pending_.size());
  pending_.clear();
}

std::string LineDigest::hex() {
  // Finalising ends the hash state, so hex() is called once, after the last line.
  flush();
  unsigned char digest[kDigestBytes];
  crypto_generichash_final(&state_, digest, sizeof digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char b : digest) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

}  // namespace velmora::files
