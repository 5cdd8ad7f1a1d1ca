#include "pairing/pairing_code.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace vault_sync {
namespace {

TEST(PairingCode, SixCharactersOfTheAlphabetSpreadEvenly) {
  constexpr int kDraws = 20'000;
  std::array<int, 256> seen{};
  std::set<std::string> codes;
  for (int i = 0; i < kDraws; ++i) {
    const std::string code = generate_pairing_code();
    ASSERT_EQ(code.size(), 6u);
    for (const char c : code) {
      ASSERT_NE(kPairingCodeAlphabet.find(c), std::string_view::npos) << code;
      ++seen[static_cast<unsigned char>(c)];
    }
    codes.insert(code);
  }
  // 120,000 characters over 32 symbols: 3,750 each on average. A chi-square above 80 (31 degrees of freedom) has
  // a chance below one in a million for a uniform source.
  const double expected = kDraws * 6.0 / 32;
  double chi_square = 0;
  for (const char c : kPairingCodeAlphabet) {
    const double d = seen[static_cast<unsigned char>(c)] - expected;
    chi_square += d * d / expected;
  }
  EXPECT_LT(chi_square, 80.0);
  // Among 2^30 codes, 20,000 draws repeat one with a chance of about 17%; more than five repeats means a weak
  // source.
  EXPECT_GE(codes.size(), static_cast<std::size_t>(kDraws - 5));
}

TEST(PairingCode, ComparesExactly) {
  const struct {
    const char* presented;
    bool equal;
  } cases[] = {{"ABC234", true}, {"abc234", false}, {"ABC23", false}, {"ABC2345", false},
               {" ABC234", false}, {"ABC235", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(pairing_codes_equal(c.presented, "ABC234"), c.equal) << c.presented;
}

}  // namespace
}  // namespace vault_sync
