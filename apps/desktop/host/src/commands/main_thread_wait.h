#pragma once
// Lets a task wait for an answer that only the main thread can produce (a dialog's response): `start` runs on the
// main thread and receives the function that delivers the answer, from any thread, exactly once.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/main_thread.h"
#include "runtime/cancel_token.h"

namespace velmora {

// Blocks the calling (task) thread until the answer arrives; nullopt when `cancel` is cancelled first (the
// process is shutting down). Never call from the main thread: it would wait for itself.
template <class T>
std::optional<T> wait_on_main_thread(platform::MainThread& main_thread, const CancelToken* cancel,
                                     std::function<void(std::function<void(T)>)> start) {
  struct Slot {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<T> answer;
    bool cancelled = false;
  };
  auto slot = std::make_shared<Slot>();
  main_thread.post([slot, start = std::move(start)] {
    start([slot](T answer) {
      std::lock_guard lock(slot->mutex);
      if (slot->answer) return;
      slot->answer = std::move(answer);
      slot->changed.notify_all();
    });
  });
  std::uint64_t callback = 0;
  if (cancel) {
    callback = cancel->on_cancel([slot] {
      std::lock_guard lock(slot->mutex);
      slot->cancelled = true;
      slot->changed.notify_all();
    });
  }
  std::unique_lock lock(slot->mutex);
  slot->changed.wait(lock, [&] { return slot->answer.has_value() || slot->cancelled; });
  std::optional<T> answer = slot->answer;
  lock.unlock();
  if (cancel) cancel->remove_on_cancel(callback);
  return answer;
}

}  // namespace velmora
