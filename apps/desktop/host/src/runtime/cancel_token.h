#pragma once
// Cooperative cancellation of one task. The runtime cancels a task's token when its handle is aborted or the
// runtime shuts down; the task notices at its next wait (or when it polls `cancelled()`) and unwinds, releasing
// what it holds through RAII. Thread-safe: any thread may cancel, wait or poll.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace velmora {

class CancelToken {
 public:
  CancelToken();

  void cancel() const;
  bool cancelled() const;

  // Sleeps up to `duration`. True when the whole time passed; false as soon as the token is cancelled. A duration
  // beyond what the steady clock can count never passes: only the cancellation ends the sleep.
  bool sleep_for(std::chrono::milliseconds duration) const;

  // Runs `callback` once when the token is cancelled (at once, on this thread, if it already is). The returned id
  // removes it again; `callback` must not call back into this token.
  std::uint64_t on_cancel(std::function<void()> callback) const;
  void remove_on_cancel(std::uint64_t id) const;

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool cancelled = false;
    std::uint64_t next_id = 1;
    std::map<std::uint64_t, std::function<void()>> callbacks;
  };
  std::shared_ptr<State> state_;
};

}  // namespace velmora
