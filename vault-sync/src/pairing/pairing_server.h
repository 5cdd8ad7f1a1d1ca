#pragma once
// The small HTTP server of one pairing offer: plain HTTP on the offer's LAN address and a port the system chooses,
// with the single route GET /pair?token=<code> answered by PairingEndpointState (HEAD is answered like GET,
// without the body; any other method on /pair gets 405, any other path 404). Any host of the network may connect,
// so the connections are held within bounds (HeadListener): each carries one request, whose head must arrive
// whole within a few seconds and within fixed sizes (no body), and slow or oversized ones are cut without holding
// the others up. Nothing is logged.
//
// Thread-safety: `run` is called once, on the thread that serves; `stop` may be called from any thread at any
// time, also before `run`, and never waits.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pairing/head_listener.h"
#include "pairing/pairing_endpoint.h"
#include "records/pairing_records.h"
#include "records/result.h"

namespace vault_sync {

struct PairingServerOptions {
  UnixClock clock = unix_seconds_now;
  // How often the server wipes a payload whose offer has expired while no request came.
  std::chrono::milliseconds expiry_check_interval{250};
  // Tests only: runs on the serving thread after a /pair request's answer is decided and before it is sent.
  std::function<void()> answer_decided_hook;
  // The bounds of the connections (their `tick` is `expiry_check_interval`).
  HeadListenerOptions listener{};
  // Runs once, on the serving thread, when a /pair request has used the offer up, after its answer is decided:
  // true when that answer hands the payload out, false when the offer is refused for good (expired, used up by
  // wrong codes, or closed). The offering device learns from it that its code is no longer live.
  std::function<void(bool handed_out)> on_offer_used;
};

class PairingServer {
 public:
  ~PairingServer();  // stops the server; its run() must have ended (or never begun)
  PairingServer(const PairingServer&) = delete;
  PairingServer& operator=(const PairingServer&) = delete;

  const std::string& address() const { return address_; }
  std::uint16_t port() const { return port_; }

  // Serves until stop(), then stops accepting (the port is released at once), closes every connection that is
  // still sending its request, lets the answers under way go out in full, and returns. Returns at once after an
  // earlier stop().
  void run();

  // Closes the offer (a later request could only be refused: the payload is wiped) and the listener, which ends
  // run(). Does not wait; idempotent.
  void stop();

  // The offer's route state (tests look at it).
  const PairingEndpointState& endpoint() const { return *endpoint_; }

 private:
  class HttpServer;
  friend Result<std::shared_ptr<PairingServer>, std::string> start_pairing_server(PairingPayload, std::string,
                                                                                  PairingServerOptions);
  PairingServer(std::shared_ptr<PairingEndpointState> endpoint, PairingServerOptions options);

  std::shared_ptr<PairingEndpointState> endpoint_;
  PairingServerOptions options_;
  std::unique_ptr<HttpServer> http_;
  // Declared after `http_`, so that it goes first: its threads give `http_`'s answers.
  std::unique_ptr<HeadListener> listener_;
  std::string address_;
  std::uint16_t port_ = 0;
};

// Learns the LAN address (pairing_lan_address), then binds a listener on that address and a port the system
// chooses, and builds the route over `payload` and `code`. The server serves nothing until run(). Failure: the
// operating system's text of the address discovery or of the binding; nothing is left listening.
Result<std::shared_ptr<PairingServer>, std::string> start_pairing_server(PairingPayload payload, std::string code,
                                                                         PairingServerOptions options = {});

}  // namespace vault_sync
