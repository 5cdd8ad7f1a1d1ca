/*
 * Copies of a token share one state, so a cancel through one copy reaches the sleepers and
 * callbacks of the others. Cancelling sets the flag under the mutex, wakes the sleepers and then
 * runs the callbacks on the cancelling thread. A callback registered later runs at once on its own
 * caller's thread.
 */
#include "runtime/cancel_token.h"

#include <vector>

#include "platform/task_clock.h"

namespace velmora {

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

void CancelToken::cancel() const {
  std::map<std::uint64_t, std::function<void()>> callbacks;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->cancelled) return;
    state_->cancelled = true;
    // The callbacks are taken out under the lock but run after it is released, so they may take
    // other locks freely. It also means that remove_on_cancel can return while its callback is
    // still about to run.
    callbacks.swap(state_->callbacks);
  }
  state_->changed.notify_all();
  for (auto& [id, callback] : callbacks) callback();
}

bool CancelToken::cancelled() const {
  std::lock_guard lock(state_->mutex);
  return state_->cancelled;
}

bool CancelToken::sleep_for(std::chrono::milliseconds duration) const {
  const platform::TaskClock& clock = platform::steady_task_clock();
  const platform::TaskClock::Deadline deadline = clock.deadline_in(duration);
  std::unique_lock lock(state_->mutex);
  return !clock.wait_until(state_->changed, lock, deadline, [&] { return state_->cancelled; });
}

std::uint64_t CancelToken::on_cancel(std::function<void()> callback) const {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->cancelled) {
      const auto id = state_->next_id++;
      state_->callbacks.emplace(id, std::move(callback));
      return id;
    }
  }
  callback();
  return 0;
}

void CancelToken::remove_on_cancel(std::uint64_t id) const {
  std::lock_guard lock(state_->mutex);
  state_->callbacks.erase(id);
}

}  // namespace velmora
