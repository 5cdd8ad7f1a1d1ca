#pragma once
// AWS Signature Version 4 for requests to one S3-compatible bucket: the request timestamps, the URI encoding and
// the Authorization header value. Pure functions apart from the clock read in `amz_timestamps`; all thread-safe.
// Nothing is cached between requests: every signature derives the whole key chain again.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vault_sync {

// SHA-256 of empty input, the payload hash of every request without a body.
inline constexpr std::string_view kEmptyPayloadHash =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// One instant in the two forms a request needs.
struct AmzTimestamps {
  std::string date_stamp;  // "%Y%m%d"
  std::string amz_date;    // "%Y%m%dT%H%M%SZ"
};

// Both forms of one reading of the UTC clock, so the scope date always equals the date inside `amz_date`.
AmzTimestamps amz_timestamps();
// Both forms of `instant` (UTC, whole seconds).
AmzTimestamps amz_timestamps_at(std::chrono::system_clock::time_point instant);

// Copies A-Z, a-z, 0-9, "-", ".", "_", "~"; every other byte becomes "%" and two upper-case hex digits.
std::string uri_encode(std::string_view bytes);
// Each "/"-separated segment of `path` through `uri_encode`, empty segments kept, joined with "/". No other
// normalisation: "." and ".." segments and repeated slashes stay.
std::string canonical_uri(std::string_view path);

std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);
// HMAC-SHA256 (RFC 2104): a key longer than 64 bytes is hashed first.
std::array<std::uint8_t, 32> hmac_sha256(std::string_view key, std::string_view data);
// Two lower-case hex digits per byte.
std::string signature_hex(std::span<const std::uint8_t> bytes);

// Everything one signature covers. `host` is the host as the request's URL names it (with ":port" when the URL
// carries one), so the host signed and the host sent are the same text.
struct SigningInput {
  std::string_view host;
  std::string_view access_key_id;
  std::string_view secret_key;
  std::string_view method;            // "GET", "PUT", "HEAD" or "DELETE"
  std::string_view canonical_uri;     // already encoded
  std::string_view canonical_query;   // "" except for the listing
  std::string_view payload_hash;      // 64 lower-case hex digits
  std::string_view amz_date;
  std::string_view date_stamp;
  std::optional<std::string_view> content_type;  // signed when given
};

// The canonical request of `input` (six parts joined by line feeds); exposed for tests.
std::string canonical_request(const SigningInput& input);
// The value of the Authorization header, for region "auto" and service "s3".
std::string sign_request(const SigningInput& input);

}  // namespace vault_sync
