/*
 * Builds the Authorization header in stages: the request is written out as a fixed text, the hash
 * of that text goes into a string to sign, and a chain of HMACs over date, region, service and
 * terminator yields the key that signs it. The encoding, hashing and timestamp helpers prepare the
 * pieces. Whoever sends the request must use the same URI, query, date and hash that were signed,
 * since the server rebuilds the text from them.
 */
#include "store/sigv4.h"

#include <sodium.h>

#include <ctime>
#include <string>

#include "crypto/sha256.h"

namespace vault_sync {
namespace {

constexpr std::string_view kAlgorithm = "AWS4-HMAC-SHA256";
constexpr std::string_view kRegion = "auto";
constexpr std::string_view kService = "s3";
constexpr std::string_view kTerminator = "aws4_request";

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A view, not a copy: it is valid only as long as the array is.
std::string_view as_text(const std::array<std::uint8_t, 32>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string format_utc(std::time_t seconds, const char* format) {
  std::tm parts{};
  // `gmtime_r` fills the caller's struct, where `gmtime` would share one static buffer between
  // threads.
  gmtime_r(&seconds, &parts);
  // The longer of the two formats gives 16 characters, which fits with its terminator.
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, length);
}

}  // namespace

AmzTimestamps amz_timestamps() { return amz_timestamps_at(std::chrono::system_clock::now()); }

AmzTimestamps amz_timestamps_at(std::chrono::system_clock::time_point instant) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
  return {format_utc(seconds, "%Y%m%d"), format_utc(seconds, "%Y%m%dT%H%M%SZ")};
}

std::string uri_encode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // A plain char may be signed; 0xC3 would then be negative, and the shift below would index
    // before the table.
    const auto b = static_cast<unsigned char>(c);
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                            b == '-' || b == '.' || b == '_' || b == '~';
    if (unreserved) {
      out.push_back(c);
    } else {
      out.push_back('%');
      // The high four bits come first: ":" is 0x3A, so it gives "3", then "A".
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
  return out;
}

std::string canonical_uri(std::string_view path) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    // The path is cut at its slashes because `uri_encode` would turn them into %2F. "/bkt//x"
    // gives the segments "", "bkt", "" and "x", so both neighbouring slashes survive.
    out += uri_encode(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    out.push_back('/');
    start = slash + 1;
  }
  return out;
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  return signature_hex(sha256(bytes));
}

std::string sha256_hex(std::string_view bytes) { return sha256_hex(as_bytes(bytes)); }

std::array<std::uint8_t, 32> hmac_sha256(std::string_view key, std::string_view data) {
  // libsodium's streaming form takes keys of any length and hashes those over one block, as RFC 2104 asks.
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  std::array<std::uint8_t, 32> mac{};
  crypto_auth_hmacsha256_final(&state, mac.data());
  // The state is derived from the key, so it is wiped before the stack space is reused.
  sodium_memzero(&state, sizeof state);
  return mac;
}

std::string signature_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0F]);
  }
  return out;
}

namespace {

// The names must be sorted and match the header lines in `canonical_request`; a header signed in
// one place must be added in the other too.
std::string signed_headers(const SigningInput& input) {
  return input.content_type ? "content-type;host;x-amz-content-sha256;x-amz-date"
                            : "host;x-amz-content-sha256;x-amz-date";
}

}  // namespace

std::string canonical_request(const SigningInput& input) {
  std::string headers;
  if (input.content_type) headers += "content-type:" + std::string(*input.content_type) + "\n";
  headers += "host:" + std::string(input.host) + "\n";
  headers += "x-amz-content-sha256:" + std::string(input.payload_hash) + "\n";
  headers += "x-amz-date:" + std::string(input.amz_date) + "\n";
  std::string out;
  out += input.method;
  out += '\n';
  out += input.canonical_uri;
  out += '\n';
  out += input.canonical_query;
  out += '\n';
  out += headers;
  // Each header line already ends in a line feed, so this one produces the blank line that closes
  // the header block.
  out += '\n';
  out += signed_headers(input);
  out += '\n';
  out += input.payload_hash;
  return out;
}

std::string sign_request(const SigningInput& input) {
  // The scope appears in the string to sign and again in the Credential field, for example
  // "20261216/auto/s3/aws4_request". Its parts are also the HMAC chain's inputs, in the same
  // order.
  const std::string scope =
      std::string(input.date_stamp) + "/" + std::string(kRegion) + "/" + std::string(kService) + "/" +
      std::string(kTerminator);
  const std::string string_to_sign = std::string(kAlgorithm) + "\n" + std::string(input.amz_date) + "\n" + scope +
                                     "\n" + sha256_hex(canonical_request(input));

  std::string first_key = "AWS4" + std::string(input.secret_key);
  auto key = hmac_sha256(first_key, input.date_stamp);
  // This string holds a copy of the secret and isn't needed after the first link.
  sodium_memzero(first_key.data(), first_key.size());
  // The view into `key` is read before the assignment overwrites it, so one array can hold each
  // link in turn.
  key = hmac_sha256(as_text(key), kRegion);
  key = hmac_sha256(as_text(key), kService);
  key = hmac_sha256(as_text(key), kTerminator);
  const auto signature = hmac_sha256(as_text(key), string_to_sign);
  sodium_memzero(key.data(), key.size());

  return std::string(kAlgorithm) + " Credential=" + std::string(input.access_key_id) + "/" + scope +
         ", SignedHeaders=" + signed_headers(input) + ", Signature=" + signature_hex(signature);
}

}  // namespace vault_sync
