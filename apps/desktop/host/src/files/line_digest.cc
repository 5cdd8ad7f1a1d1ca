#include "files/line_digest.h"

namespace velmora::files {
namespace {

constexpr std::size_t kDigestBytes = 16;
constexpr unsigned char kEnd = 0;

}  // namespace

LineDigest::LineDigest() { crypto_generichash_init(&state_, nullptr, 0, kDigestBytes); }

void LineDigest::add(std::string_view line) {
  crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(line.data()), line.size());
  crypto_generichash_update(&state_, &kEnd, 1);
}

std::string LineDigest::hex() {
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
