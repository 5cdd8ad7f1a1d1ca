#pragma once
// A stop request shared between the task that owns a store and the requests and waits running on its behalf.
// Copies share one state; every member is thread-safe.

#include <chrono>
#include <memory>

namespace vault_sync {

class CancelSignal {
 public:
  // A fresh signal that is not cancelled.
  CancelSignal();

  // Marks the signal cancelled for good and wakes every `wait_for`. A running request notices within about a second
  // and ends with a transport failure; later requests fail before sending.
  void cancel() const;
  bool cancelled() const;

  // Sleeps for `duration` unless the signal is or becomes cancelled first. True when the full time passed.
  bool wait_for(std::chrono::milliseconds duration) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vault_sync
