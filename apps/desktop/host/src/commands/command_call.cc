/*
 * Copies of a responder share one sink and one flag, so the first answer through any copy wins.
 */
#include "commands/command_call.h"

#include <atomic>

namespace velmora {

struct Responder::Slot {
  Sink sink;
  std::atomic<bool> answered{false};
};

Responder::Responder(Sink sink) : slot_(std::make_shared<Slot>()) { slot_->sink = std::move(sink); }

void Responder::answer(CommandResult result) const {
  // exchange hands back the old value, so of two racing threads just one sees false and goes on.
  if (slot_->answered.exchange(true)) return;
  if (slot_->sink) slot_->sink(std::move(result));
}

bool Responder::answered() const { return slot_->answered.load(); }

}  // namespace velmora
