#pragma once
// The joining device's side of a pairing: one GET /pair?token=<code> to the offering device's endpoint, over
// plain HTTP on the local network (the offering device has no certificate to show). The address must be an IPv4
// or IPv6 address or a host name, so a typed value cannot change what is requested; no proxy is used, no redirect
// followed; connecting has a time limit and the whole exchange a deadline (`total_timeout`), so a device that
// answers a byte at a time, however steadily, holds the fetch no longer; a body larger than any payload is refused
// unread. Nothing is logged. Blocking on the caller's thread; no state; any thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/pairing_records.h"
#include "records/result.h"
#include "store/cancel_signal.h"

namespace vault_sync {

struct PairingFetchOptions {
  std::chrono::milliseconds connect_timeout{5'000};
  std::chrono::milliseconds total_timeout{30'000};
  std::size_t max_body_bytes = 64 * 1024;
  // Cancelling it ends a running fetch as a transport failure.
  CancelSignal cancel;
};

// Fetches the offer's payload from http://<ip>:<port>/pair with `token` percent-encoded as the query's "token".
// Failures, decided on the status alone before anything of a body is used:
//   "Could not reach pairing server: invalid address"   `ip` is no address or host name; nothing is sent
//   "Could not reach pairing server: <client's text>"   no answer (refused, unreachable, cancelled, or the
//                                                       deadline passed first: "Operation timed out after ...")
//   "Invalid pairing token."                            404
//   "Pairing code already used or expired."             410
//   "Pairing server returned HTTP <status>."            any other status but 200
//   "error decoding response body: <client's text>"     a 200 whose body breaks off: the deadline passed while it
//                                                       came ("Operation timed out after ..."), or the connection
//                                                       failed
//   "error decoding response body"                      a 200 whose body is too large or does not read as a
//                                                       payload
// The received body is zeroed before this returns; the returned payload holds the secrets: the caller wipes it
// (wipe_pairing_payload) once used.
Result<PairingPayload, std::string> fetch_pairing_payload(std::string_view ip, std::uint16_t port,
                                                          std::string_view token,
                                                          const PairingFetchOptions& options = {});

// How `ip` stands in the URL: an IPv4 address or a host name as it is, an IPv6 address (given bare or in
// brackets) in brackets. Nothing for anything else (empty, a port, a path, a user, blanks, a zone, ...).
std::optional<std::string> pairing_url_host(std::string_view ip);

// `value` for a URL query: every byte but A–Z a–z 0–9 - . _ ~ as %XX (upper-case hexadecimal).
std::string percent_encode_query_value(std::string_view value);

}  // namespace vault_sync
