/*
 * Passes a single flag between threads through a state that both ends share. A send sets it and a
 * receive clears it, so several sends between two receives arrive as one message. Closing sets a
 * separate flag, which leaves a pending message to be received first. The receiver waits on one
 * condition variable for the message, the close and the token's cancellation, the last of which
 * reaches it through a callback.
 */
#include "runtime/change_channel.h"

#include <condition_variable>
#include <mutex>

namespace velmora {

struct ChangeChannel::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool pending = false;
  bool closed = false;
};

std::pair<ChangeChannel::Sender, ChangeChannel::Receiver> ChangeChannel::open() {
  auto state = std::make_shared<State>();
  return {Sender(state), Receiver(state)};
}

ChangeChannel::Sender& ChangeChannel::Sender::operator=(Sender&& other) noexcept {
  if (this != &other) {
    // The channel held so far is closed first; its receiver could otherwise wait for a sender that
    // no longer exists.
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

ChangeChannel::Sender::~Sender() { close(); }

void ChangeChannel::Sender::close() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
  }
  state_->changed.notify_all();
  state_.reset();
}

bool ChangeChannel::Sender::try_send() const {
  if (!state_) return false;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->pending) return false;
    state_->pending = true;
  }
  state_->changed.notify_all();
  return true;
}

ChangeChannel::Receiver::Outcome ChangeChannel::Receiver::receive(const CancelToken& token,
                                                                  const platform::TaskClock& clock,
                                                                  platform::TaskClock::Deadline deadline) {
  State& state = *state_;
  // The wake holds the state: a cancel can run it after this call has returned and the receiver has gone.
  const auto wake = token.on_cancel([held = state_] {
    // Taking the mutex keeps this notification from falling between the waiter's check of the
    // token and its going to sleep, where it would be lost.
    std::lock_guard lock(held->mutex);
    held->changed.notify_all();
  });
  Outcome outcome;
  {
    // Locked only after the wake is registered: an already cancelled token runs the wake at once
    // on this thread, and the wake takes this same mutex.
    std::unique_lock lock(state.mutex);
    clock.wait_until(state.changed, lock, deadline,
                     [&] { return state.pending || state.closed || token.cancelled(); });
    // The order decides when several hold at once: cancellation wins and leaves the message
    // pending, and a message wins over a close.
    if (token.cancelled()) {
      outcome = Outcome::Cancelled;
    } else if (state.pending) {
      state.pending = false;
      outcome = Outcome::Message;
    } else if (state.closed) {
      outcome = Outcome::Closed;
    } else {
      outcome = Outcome::TimedOut;
    }
  }
  token.remove_on_cancel(wake);
  return outcome;
}

}  // namespace velmora
