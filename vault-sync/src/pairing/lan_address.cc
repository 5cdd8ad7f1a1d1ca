/*
 * Works out the IPv4 address a pairing offer shows from what the system reports, without sending a
 * packet. pairing_lan_address makes both lookups, the routed source address and the interface
 * list, and passes the results to choose_lan_address, which makes no system call and so can be
 * tested with made-up input. Nothing is cached: each call sees the network as it is then.
 */
#include "pairing/lan_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace vault_sync {
namespace {

// A documentation address (never reached: connecting a UDP socket sends nothing, the system only looks up the
// route, which for any internet address is the default one).
constexpr const char* kRouteProbeAddress = "192.0.2.1";
constexpr std::uint16_t kRouteProbePort = 80;

// Call it straight after the failing call, since a later one may overwrite errno.
std::error_code last_error() { return {errno, std::generic_category()}; }

std::string dotted(const in_addr& address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

}  // namespace

Result<std::string, std::error_code> local_lan_ip() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return last_error();
  // Bound to no address and port 0, the socket gets its local address when connect picks the
  // route; getsockname then reads it back.
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  sockaddr_in probe{};
  probe.sin_family = AF_INET;
  probe.sin_port = htons(kRouteProbePort);
  ::inet_pton(AF_INET, kRouteProbeAddress, &probe.sin_addr);
  sockaddr_in local{};
  socklen_t length = sizeof local;
  std::error_code failure;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 ||
      ::connect(fd, reinterpret_cast<const sockaddr*>(&probe), sizeof probe) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    // The chain stops at its first failing call, so errno is that call's; it is saved before close
    // can change it.
    failure = last_error();
  }
  ::close(fd);
  if (failure) return failure;
  return dotted(local.sin_addr);
}

std::vector<InterfaceAddress> ipv4_interface_addresses() {
  std::vector<InterfaceAddress> found;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return found;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // An interface can be listed without an address, and only an AF_INET entry may be read as
    // sockaddr_in.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    found.push_back({dotted(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr),
                     (entry->ifa_flags & IFF_UP) != 0, (entry->ifa_flags & IFF_LOOPBACK) != 0});
  }
  ::freeifaddrs(list);
  return found;
}

Result<std::string, std::error_code> choose_lan_address(const Result<std::string, std::error_code>& routed,
                                                        const std::vector<InterfaceAddress>& interfaces) {
  if (routed.ok()) return routed.value();
  for (const InterfaceAddress& address : interfaces) {
    if (address.up && !address.loopback) return address.ip;
  }
  return routed.error();
}

Result<std::string, std::error_code> pairing_lan_address() {
  if (const char* loopback = std::getenv(kTestPairingLoopbackVariable);
      loopback != nullptr && std::string_view(loopback) == "1") {
    return std::string("127.0.0.1");
  }
  return choose_lan_address(local_lan_ip(), ipv4_interface_addresses());
}

}  // namespace vault_sync
