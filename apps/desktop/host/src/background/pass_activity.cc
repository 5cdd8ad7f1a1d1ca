/*
 * Sends each step of a task's work as an event and keeps in `open_` whether its end is still owed.
 */
#include "background/pass_activity.h"

#include <nlohmann/json.hpp>

namespace velmora {

PassActivity::~PassActivity() {
  if (open_) send("idle");
}

void PassActivity::checking() {
  send("checking");
  open_ = true;
}

void PassActivity::syncing() {
  send("syncing");
  open_ = true;
}

void PassActivity::waiting() {
  send("waiting");
  open_ = true;
}

std::function<void(bool waiting)> PassActivity::lock_wait_observer() {
  // The callback holds a bare `this`, so it must not be called after this object is gone.
  return [this](bool waiting) {
    if (waiting) {
      this->waiting();
    } else {
      syncing();
    }
  };
}

void PassActivity::send(const char* status) {
  // A failure to send is of no consequence to the task.
  app_.events().emit(kSyncActivityEvent, nlohmann::ordered_json{{"status", status}});
}

}  // namespace velmora
