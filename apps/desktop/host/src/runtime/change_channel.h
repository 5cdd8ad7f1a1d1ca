#pragma once
// A channel that holds at most one message, and messages carry no data: the file watcher's callback tells the
// debounce task through it that a note changed. A send never waits: a message sent while one is pending, or after
// the receiver has gone, is dropped (the pending one stands for it). The channel closes when its sender goes.
// Both ends are move-only and thread-safe.

#include <memory>
#include <utility>

#include "platform/task_clock.h"
#include "runtime/cancel_token.h"

namespace velmora {

class ChangeChannel {
  struct State;

 public:
  class Sender {
   public:
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&&) noexcept;
    ~Sender();  // closes the channel
    // Offers one message without waiting; true when it was taken, false when one was already pending.
    bool try_send() const;

   private:
    friend class ChangeChannel;
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void close();
    std::shared_ptr<State> state_;
  };

  class Receiver {
   public:
    enum class Outcome { Message, Closed, TimedOut, Cancelled };

    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) noexcept = default;

    // Waits for the pending message until `clock` reaches `deadline` (never, when it has none), and takes it. A
    // message that is there when the deadline has also passed is taken: the channel is looked at before the clock.
    // Closed once the sender has gone and no message is pending; Cancelled as soon as `token` is.
    Outcome receive(const CancelToken& token, const platform::TaskClock& clock, platform::TaskClock::Deadline deadline);

   private:
    friend class ChangeChannel;
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  // A new channel's two ends.
  static std::pair<Sender, Receiver> open();
};

}  // namespace velmora
