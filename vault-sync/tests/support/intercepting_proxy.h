#pragma once
// A forwarding proxy on loopback in front of a test S3 server, for sync tests that need a pass to fail or to wait
// at a chosen request. Requests pass through unchanged (the Host header included, so signatures still verify);
// the proxy can answer 500 from the k-th request on without forwarding, answer the next PUT of one object with a
// chosen status, and can hold the next manifest shard compare-and-swap PUT until released, to force the order of a
// race between devices, or hold any k-th request or the next one of a kind (to stop a pass at a chosen request). It
// keeps the method and target of every request since the last reset, for tests that count a pass's requests by kind.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "support/loopback_http_server.h"

namespace vault_sync::testing {

class InterceptingProxy {
 public:
  // `upstream` is the server's endpoint, "http://127.0.0.1:PORT".
  explicit InterceptingProxy(std::string upstream);
  ~InterceptingProxy();

  std::string endpoint() const { return server_.endpoint(); }

  struct Seen {
    std::string method;
    std::string target;  // path and query as received
  };

  // Requests seen since the last reset (failed ones included), and each one's method and target in arrival order.
  int requests() const;
  std::vector<Seen> seen() const;
  void reset_count();
  // From the k-th request after the last reset on (k from 1), answer HTTP 500 without forwarding; 0 heals.
  void fail_from(int k);
  // Answers the next PUT of the object `key` (a target ending in "/<key>") with `status` without forwarding it: 412
  // as another device's shard write would, 500 as a failing server.
  void answer_next_put(std::string key, int status);
  // Answers the next listing (a GET whose query holds "list-type=") with `status` without forwarding it.
  void answer_next_listing(int status);

  // Holds the next PUT of a "manifests/" key that carries If-Match or If-None-Match until `release`.
  void hold_next_shard_put();
  // Holds the k-th request after the last reset (k from 1), whatever it is, until `release`.
  void hold_request(int k);
  // Holds the next request of `method` whose target contains `target_part` until `release`.
  void hold_next_request(std::string method, std::string target_part);
  // Waits until a held request has arrived; false after `seconds` without one.
  bool wait_until_held(int seconds);
  void release();

 private:
  void handle(const httplib::Request& request, httplib::Response& response);

  std::string upstream_host_;
  int upstream_port_ = 0;
  LoopbackHttpServer server_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
  std::vector<Seen> seen_;
  int listing_status_ = 0;
  int fail_from_ = 0;
  std::string answered_key_;
  int answered_status_ = 0;
  bool hold_armed_ = false;
  int hold_at_ = 0;
  std::string hold_method_, hold_target_part_;
  bool holding_ = false;
  bool released_ = false;
};

}  // namespace vault_sync::testing
