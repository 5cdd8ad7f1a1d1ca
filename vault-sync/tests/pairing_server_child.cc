// A pairing offer's server in a process of its own, for the test that measures what hostile peers can make it
// hold: it serves an offer on loopback, writes its port as one line to standard output, and stops the server as
// soon as anything arrives on standard input (or it closes), then writes "stopped" and ends.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "pairing/lan_address.h"
#include "pairing/pairing_endpoint.h"
#include "pairing/pairing_server.h"

int main() {
  using namespace vault_sync;
  setenv(kTestPairingLoopbackVariable, "1", 1);
  const PairingPayload payload{1, std::string(64, 'c'), {"bkt", "acct", "AKID", "SECRET"}, "Vault", 3,
                               unix_seconds_now() + 600};
  auto started = start_pairing_server(payload, "QRS567");
  if (!started) {
    std::fprintf(stderr, "could not start: %s\n", started.error().c_str());
    return 2;
  }
  const std::shared_ptr<PairingServer> server = std::move(started).value();
  std::thread serving([&server] { server->run(); });
  std::printf("%u\n", static_cast<unsigned>(server->port()));
  std::fflush(stdout);
  char any = 0;
  (void)!::read(0, &any, 1);
  server->stop();
  serving.join();
  std::printf("stopped\n");
  return 0;
}
