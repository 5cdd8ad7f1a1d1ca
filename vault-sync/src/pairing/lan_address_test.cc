/*
 * Checks the order of preference in choose_lan_address with made-up routes and interfaces, so the
 * result does not depend on the network of the machine running it, and then the loopback override
 * of pairing_lan_address.
 */
#include "pairing/lan_address.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vault_sync {
namespace {

TEST(LanAddress, PrefersTheRoutedAddressThenAnUpNonLoopbackInterface) {
  const std::error_code unreachable = std::make_error_code(std::errc::network_unreachable);
  const std::vector<InterfaceAddress> interfaces = {
      {"127.0.0.1", true, true}, {"10.1.2.3", false, false}, {"192.168.1.5", true, false}, {"172.16.0.9", true, false}};
  const struct {
    Result<std::string, std::error_code> routed;
    std::vector<InterfaceAddress> interfaces;
    Result<std::string, std::error_code> chosen;
  } cases[] = {
      {std::string("192.168.7.20"), interfaces, std::string("192.168.7.20")},
      {unreachable, interfaces, std::string("192.168.1.5")},
      {unreachable, {{"127.0.0.1", true, true}, {"10.1.2.3", false, false}}, unreachable},
      {unreachable, {}, unreachable},
  };
  for (const auto& c : cases) {
    const auto chosen = choose_lan_address(c.routed, c.interfaces);
    ASSERT_EQ(chosen.ok(), c.chosen.ok());
    if (chosen.ok()) {
      EXPECT_EQ(*chosen, *c.chosen);
    } else {
      EXPECT_EQ(chosen.error(), c.chosen.error());
    }
  }
}

TEST(LanAddress, TheTestSettingKeepsOffersOnLoopback) {
  // The environment belongs to the whole process, so the variable is removed again for later
  // tests.
  setenv(kTestPairingLoopbackVariable, "1", 1);
  EXPECT_EQ(pairing_lan_address().value(), "127.0.0.1");
  unsetenv(kTestPairingLoopbackVariable);
}

}  // namespace
}  // namespace vault_sync
