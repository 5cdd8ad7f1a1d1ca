#pragma once
// What the one route of a pairing offer answers: the payload once, to the first request with the offer's code,
// until the offer expires. Thread-safe: requests run on several threads at once, and one lock makes exactly one
// right-code request the winner and lets the winner build its answer before anyone wipes the payload.
//
// The payload leaves memory as soon as it can no longer be served: it is zeroed and dropped when it is handed out,
// when the offer is refused as expired or used up by wrong codes, when the offer expires (`expire_if_due`, which
// the server calls on a timer) and when the offer is closed (`retire`).

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "records/pairing_records.h"

namespace vault_sync {

// Whole seconds since the Unix epoch, UTC. Tests pass their own.
using UnixClock = std::function<std::int64_t()>;
// The system clock, fractions of a second dropped.
std::int64_t unix_seconds_now();

// One answer of the route. A 200 body holds the payload: the caller zeroes it once sent.
struct PairingAnswer {
  int status = 0;
  std::string body;  // compact JSON, no trailing newline
};

class PairingEndpointState {
 public:
  // This many answers of 404 (wrong or missing code) use the offer up, so the code cannot be guessed by trying.
  static constexpr int kWrongCodeLimit = 20;

  PairingEndpointState(std::string code, PairingPayload payload, UnixClock clock = unix_seconds_now);
  ~PairingEndpointState();  // wipes what is left
  PairingEndpointState(const PairingEndpointState&) = delete;
  PairingEndpointState& operator=(const PairingEndpointState&) = delete;

  // The answer to one request that presented `token` (empty when the request had none), in this order:
  //   404 {"error":"invalid token"}        not exactly the code (compared in constant time); the 20th such answer
  //                                        uses the offer up
  //   410 {"error":"token already used"}   the offer was used (served, refused as expired, used up, closed)
  //   410 {"error":"expired"}              now > expiresAt; this request uses the offer up
  //   200 the payload, keys sorted         otherwise; the offer is used
  PairingAnswer serve(std::string_view token);

  // Wipes the payload once the clock has passed expiresAt. A later right code is still answered "expired" (and
  // uses the offer) unless the offer was used before.
  void expire_if_due();
  // The offer is closed: used for good, payload wiped.
  void retire();

  // Whether the payload is still held (it is until the offer is used, expired or closed).
  bool holds_payload() const;

 private:
  void wipe_locked();

  const std::string code_;
  const std::int64_t expires_at_;
  const UnixClock clock_;
  mutable std::mutex mutex_;
  std::optional<PairingPayload> payload_;
  bool used_ = false;
  int wrong_codes_ = 0;
};

}  // namespace vault_sync
