#pragma once
// The address this machine is reached at on the local network, which a pairing offer shows and its endpoint binds.
// Blocking system calls on the caller's thread; no state; any thread.

#include <string>
#include <system_error>
#include <vector>

#include "records/result.h"

namespace vault_sync {

// Tests, and only tests, keep pairing offers on loopback: with this variable set to "1" the offer's address is
// 127.0.0.1 and nothing is discovered. The interface has no way to set it.
inline constexpr const char* kTestPairingLoopbackVariable = "VELMORA_TEST_PAIRING_LOOPBACK";

// One IPv4 address of a network interface.
struct InterfaceAddress {
  std::string ip;  // dotted decimal
  bool up = false;
  bool loopback = false;
};

// The address of the default route: a UDP socket "connected" to an internet address (which sends nothing, only
// picks the route) tells which local address the system would send from. Failure: the system's error of the
// socket, connect or address query (no route at all, say).
Result<std::string, std::error_code> local_lan_ip();

// The IPv4 addresses of this machine's interfaces, in the system's order. Empty when they cannot be listed.
std::vector<InterfaceAddress> ipv4_interface_addresses();

// The routed address when there is one; otherwise the first address of an interface that is up and not loopback;
// otherwise the routing failure.
Result<std::string, std::error_code> choose_lan_address(const Result<std::string, std::error_code>& routed,
                                                        const std::vector<InterfaceAddress>& interfaces);

// "127.0.0.1" under the test variable; else choose_lan_address over this machine's route and interfaces.
Result<std::string, std::error_code> pairing_lan_address();

}  // namespace vault_sync
