/*
 * Drives one offer through its possible ends: served, expired, used up by wrong codes and closed.
 * The fixture's clock is a number the tests set, so no test waits for time to pass. Bodies are
 * compared as exact text, and holds_payload shows when the payload is dropped.
 */
#include "pairing/pairing_endpoint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace vault_sync {
namespace {

constexpr std::int64_t kExpiresAt = 1'700'000'600;
const PairingPayload kPayload{1, std::string(64, 'a'), {"bkt", "acct", "AKID", "SECRET"}, "Vault", 3, kExpiresAt};
const std::string kInvalid = R"({"error":"invalid token"})";
const std::string kUsed = R"({"error":"token already used"})";
const std::string kExpired = R"({"error":"expired"})";

class PairingEndpoint : public ::testing::Test {
 protected:
  // The clock's lambda keeps its own share of this number. It must be declared before state_,
  // whose initialiser copies the pointer.
  std::shared_ptr<std::atomic<std::int64_t>> now_ = std::make_shared<std::atomic<std::int64_t>>(kExpiresAt - 600);
  PairingEndpointState state_{"ABC234", kPayload, [now = now_] { return now->load(); }};
};

void expect_answer(const PairingAnswer& answer, int status, const std::string& body) {
  EXPECT_EQ(answer.status, status);
  EXPECT_EQ(answer.body, body);
}

TEST_F(PairingEndpoint, HandsThePayloadOutOnceToTheRightCode) {
  expect_answer(state_.serve(""), 404, kInvalid);
  expect_answer(state_.serve("abc234"), 404, kInvalid);
  expect_answer(state_.serve("ABC234 "), 404, kInvalid);
  EXPECT_TRUE(state_.holds_payload());
  now_->store(kExpiresAt);  // the last second of the offer still counts
  expect_answer(state_.serve("ABC234"), 200, serialize_pairing_payload_sorted(kPayload));
  EXPECT_FALSE(state_.holds_payload());
  expect_answer(state_.serve("ABC234"), 410, kUsed);
  expect_answer(state_.serve("XYZ777"), 404, kInvalid);  // the code is checked before the use
}

TEST_F(PairingEndpoint, TheFirstRightCodeAfterExpiryUsesTheOfferUp) {
  // The comparison is strict, so one second past expiresAt is the first moment that counts as
  // expired.
  now_->store(kExpiresAt + 1);
  expect_answer(state_.serve("ABC234"), 410, kExpired);
  EXPECT_FALSE(state_.holds_payload());
  expect_answer(state_.serve("ABC234"), 410, kUsed);
}

TEST_F(PairingEndpoint, TheExpiryCheckWipesThePayloadWithoutARequest) {
  // The clock still stands 600 seconds before the expiry, so this call must change nothing.
  state_.expire_if_due();
  EXPECT_TRUE(state_.holds_payload());
  now_->store(kExpiresAt + 1);
  state_.expire_if_due();
  EXPECT_FALSE(state_.holds_payload());
  // The timer wiped the payload without marking the offer used, so the first right code still
  // hears "expired" and only the second "already used".
  expect_answer(state_.serve("ABC234"), 410, kExpired);
  expect_answer(state_.serve("ABC234"), 410, kUsed);
}

TEST_F(PairingEndpoint, TheTwentiethWrongCodeUsesTheOfferUp) {
  // Sends 19 wrong codes, one short of the limit of 20; the empty token below is the twentieth.
  for (int i = 1; i < PairingEndpointState::kWrongCodeLimit; ++i) expect_answer(state_.serve("WRONG" + std::to_string(i)), 404, kInvalid);
  EXPECT_TRUE(state_.holds_payload());
  expect_answer(state_.serve(""), 404, kInvalid);  // a request without a code counts too
  EXPECT_FALSE(state_.holds_payload());
  expect_answer(state_.serve("ABC234"), 410, kUsed);
}

TEST_F(PairingEndpoint, AClosedOfferServesNothing) {
  state_.retire();
  EXPECT_FALSE(state_.holds_payload());
  expect_answer(state_.serve("ABC234"), 410, kUsed);
}

}  // namespace
}  // namespace vault_sync
