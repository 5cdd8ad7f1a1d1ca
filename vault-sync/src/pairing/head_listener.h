#pragma once
// The connections of a small HTTP server whose peers may be hostile: accepts them on a listening socket and reads
// each one's request head within bounds (RequestHeadReader), all of them at once on the one thread that runs the
// listener, so that no peer, however slow or however much it sends, holds a thread, memory or the others up:
//   - a connection has `head_time` from its acceptance to send its whole head, then it is cut;
//   - at most `max_waiting` connections may be sending their heads; a new one pushes the oldest out, so a flood of
//     slow connections cannot keep out a peer that sends its request at once;
//   - a head that passes a bound or announces a body is refused with its status and cut.
// A complete head goes, with its connection, to `answer` on one of `answer_threads` worker threads; the listener
// closes the connection when `answer` returns. Nothing is logged.
//
// Thread-safety: `run` is called once, on the thread that serves; `stop` may be called from any thread at any
// time, also before `run`, and never waits.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "local/unique_fd.h"
#include "pairing/request_head.h"

namespace vault_sync {

struct HeadListenerOptions {
  std::chrono::milliseconds head_time{5000};
  std::size_t max_waiting = 64;
  std::size_t answer_threads = 4;
  // How often `on_tick` runs while the listener serves.
  std::chrono::milliseconds tick{250};
  RequestHeadLimits limits{};
};

class HeadListener {
 public:
  // Answers one complete request head on `connection` (a blocking socket of the listener's, closed after).
  using Answer = std::function<void(int connection, const std::string& head)>;

  // Takes `listener`, a bound and listening socket.
  HeadListener(UniqueFd listener, HeadListenerOptions options, Answer answer, std::function<void()> on_tick);
  ~HeadListener();
  HeadListener(const HeadListener&) = delete;
  HeadListener& operator=(const HeadListener&) = delete;

  // Serves until stop(); then closes the listener and every connection that has not been handed to `answer`, lets
  // the answers under way finish, and returns. Returns at once after an earlier stop().
  void run();

  // Stops accepting at once (the port refuses connections from here on) and ends run(). Idempotent.
  void stop();

 private:
  // A connection still sending its head.
  struct Waiting {
    UniqueFd connection;
    RequestHeadReader reader;
    std::chrono::steady_clock::time_point deadline;
  };
  // A connection whose head is complete, waiting for a worker.
  struct Ready {
    UniqueFd connection;
    std::string head;
  };

  // False when accepting failed for want of resources.
  bool accept_all(std::deque<Waiting>& waiting);
  void hand_over(UniqueFd connection, std::string head);
  void answer_loop();

  const HeadListenerOptions options_;
  const Answer answer_;
  const std::function<void()> on_tick_;
  UniqueFd wake_;

  std::mutex mutex_;
  std::condition_variable ready_changed_;
  UniqueFd listener_;  // closed by run() once it ends; shut down by stop()
  bool stopping_ = false;
  bool served_ = false;
  std::deque<Ready> ready_;
};

}  // namespace vault_sync
