/*
 * Delivers a call's answer to whichever kind of sink the responder was built with. The shared slot
 * holds the sink and the flag that lets one answer through.
 */
#include "platform/command_call.h"

#include <atomic>

#include "platform/secret_arguments.h"

namespace velmora {

struct Responder::Slot {
  Sink sink;
  SecretAwareSink aware_sink;
  std::atomic<bool> answered{false};
};

Responder::Responder(Sink sink) : slot_(std::make_shared<Slot>()) { slot_->sink = std::move(sink); }

Responder::Responder(SecretAwareSink sink) : slot_(std::make_shared<Slot>()) { slot_->aware_sink = std::move(sink); }

void Responder::answer(CommandResult result) const {
  // The exchange tests and sets the flag in one step, so of two threads answering together only
  // one goes on.
  if (slot_->answered.exchange(true)) return;
  if (slot_->aware_sink) {
    slot_->aware_sink(std::move(result), false);
  } else if (slot_->sink) {
    slot_->sink(std::move(result));
  }
}

void Responder::answer_secret(CommandResult result) const {
  if (!slot_->answered.exchange(true)) {
    if (slot_->aware_sink) return slot_->aware_sink(std::move(result), true);
    if (slot_->sink) return slot_->sink(std::move(result));
  }
  // Reached when the call was already answered or no sink is set.
  if (result.ok()) scrub_text_values(result.value());
}

bool Responder::answered() const { return slot_->answered.load(); }

}  // namespace velmora
