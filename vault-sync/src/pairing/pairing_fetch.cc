#include "pairing/pairing_fetch.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "crypto/secret_bytes.h"
#include "store/http_client.h"

namespace vault_sync {
namespace {

constexpr const char* kUnreachable = "Could not reach pairing server: ";
constexpr const char* kUndecodable = "error decoding response body";

bool is_ipv4(const std::string& text) {
  in_addr address{};
  return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool is_ipv6(const std::string& text) {
  in6_addr address{};
  return ::inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A DNS host name: dot-separated labels of letters, digits and inner hyphens, 1 to 63 characters each, at most 253
// in all (one trailing dot allowed); the last label is not all digits, so a malformed IPv4 address is no name.
bool is_host_name(std::string_view name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  if (name.empty() || name.size() > 253) return false;
  bool last_all_digits = false;
  while (true) {
    const std::size_t dot = name.find('.');
    const std::string_view label = name.substr(0, dot);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    last_all_digits = true;
    for (const char c : label) {
      if (!is_ascii_alnum(c) && c != '-') return false;
      if (c < '0' || c > '9') last_all_digits = false;
    }
    if (dot == std::string_view::npos) break;
    name.remove_prefix(dot + 1);
  }
  return !last_all_digits;
}

}  // namespace

std::optional<std::string> pairing_url_host(std::string_view ip) {
  const std::string text(ip);
  if (text.find('\0') != std::string::npos) return std::nullopt;
  if (is_ipv4(text) || is_host_name(text)) return text;
  if (is_ipv6(text)) return "[" + text + "]";
  if (text.size() > 2 && text.front() == '[' && text.back() == ']' && is_ipv6(text.substr(1, text.size() - 2))) {
    return text;
  }
  return std::nullopt;
}

std::string percent_encode_query_value(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  for (const char c : value) {
    if (is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

Result<PairingPayload, std::string> fetch_pairing_payload(std::string_view ip, std::uint16_t port,
                                                          std::string_view token, const PairingFetchOptions& options) {
  const std::optional<std::string> host = pairing_url_host(ip);
  if (!host) return std::string(kUnreachable) + "invalid address";
  // The deadline alone ends a slow exchange: a steady drip keeps above any minimum speed.
  const HttpClient client({.connect_timeout = options.connect_timeout,
                           .low_speed_bytes = 0,
                           .low_speed_time = std::chrono::seconds(0),
                           .allow_plain_http = true,
                           .ca_file = {},
                           .no_proxy = true,
                           .total_timeout = options.total_timeout});
  HttpRequest request{"GET",
                      "http://" + *host + ":" + std::to_string(port) + "/pair?token=" + percent_encode_query_value(token),
                      {},
                      {}};
  request.max_success_body = options.max_body_bytes;
  auto response = client.send(request, options.cancel);
  if (!response) return kUnreachable + response.error().detail();

  // Only the status decides, before the body is looked at.
  const long status = response->status;
  std::vector<std::uint8_t>& body = response->body;
  Result<PairingPayload, std::string> outcome = std::string(kUndecodable);
  if (status == 404) {
    outcome = std::string("Invalid pairing token.");
  } else if (status == 410) {
    outcome = std::string("Pairing code already used or expired.");
  } else if (status != 200) {
    outcome = "Pairing server returned HTTP " + std::to_string(status) + ".";
  } else if (!response->transfer_error) {
    auto payload = pairing_payload_from_json(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    if (payload) outcome = std::move(payload).value();
  } else if (!response->body_too_large) {
    // The body broke off: the deadline passed while it dripped in, or the connection failed. The client says which.
    outcome = std::string(kUndecodable) + ": " + *response->transfer_error;
  }
  body.resize(body.capacity());  // the bytes past the body may hold a part of it too
  secure_zero(body.data(), body.size());
  return outcome;
}

}  // namespace vault_sync
