/*
 * Decides each answer of a pairing offer under one mutex, so checking the code, marking the offer
 * used, building the body and wiping the payload are one step to other threads. The flag used_ is
 * never cleared, while a missing payload alone means only that the offer expired.
 */
#include "pairing/pairing_endpoint.h"

#include "pairing/pairing_code.h"
#include "pairing/pairing_payload.h"
#include "records/utc_time.h"

namespace vault_sync {
namespace {

// The text goes into the JSON unescaped, so it must hold no quotes, backslashes or control
// characters.
PairingAnswer refusal(int status, std::string_view error) {
  return {status, R"({"error":")" + std::string(error) + R"("})"};
}

}  // namespace

std::int64_t unix_seconds_now() { return UtcTime::now().seconds; }

// Members are initialised in declaration order, so expiresAt is copied before the payload is moved
// away.
PairingEndpointState::PairingEndpointState(std::string code, PairingPayload payload, UnixClock clock)
    : code_(std::move(code)), expires_at_(payload.expiresAt), clock_(std::move(clock)), payload_(std::move(payload)) {}

PairingEndpointState::~PairingEndpointState() {
  std::lock_guard lock(mutex_);
  wipe_locked();
}

void PairingEndpointState::wipe_locked() {
  if (!payload_) return;
  wipe_pairing_payload(*payload_);
  payload_.reset();
}

PairingAnswer PairingEndpointState::serve(std::string_view token) {
  std::lock_guard lock(mutex_);
  if (!pairing_codes_equal(token, code_)) {
    if (++wrong_codes_ >= kWrongCodeLimit && !used_) {
      used_ = true;
      wipe_locked();
    }
    return refusal(404, "invalid token");
  }
  if (used_) return refusal(410, "token already used");
  // Set before the expiry check, so an expired answer uses the offer up as well.
  used_ = true;
  // A payload already gone here was wiped by the expiry timer.
  if (!payload_ || clock_() > expires_at_) {
    wipe_locked();
    return refusal(410, "expired");
  }
  PairingAnswer answer{200, serialize_pairing_payload_sorted(*payload_)};
  wipe_locked();
  return answer;
}

void PairingEndpointState::expire_if_due() {
  std::lock_guard lock(mutex_);
  if (payload_ && clock_() > expires_at_) wipe_locked();
}

void PairingEndpointState::retire() {
  std::lock_guard lock(mutex_);
  used_ = true;
  wipe_locked();
}

bool PairingEndpointState::holds_payload() const {
  std::lock_guard lock(mutex_);
  return payload_.has_value();
}

}  // namespace vault_sync
