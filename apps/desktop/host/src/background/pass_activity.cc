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

void PassActivity::send(const char* status) {
  // A failure to send is of no consequence to the task.
  app_.events().emit(kSyncActivityEvent, nlohmann::ordered_json{{"status", status}});
}

}  // namespace velmora
