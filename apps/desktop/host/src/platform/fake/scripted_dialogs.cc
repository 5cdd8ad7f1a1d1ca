/*
 * Answers dialog requests from two queues, one of paths shared by both choosers and one of message
 * box choices. The answer is given through done before the request returns.
 */
#include "platform/fake/scripted_dialogs.h"

namespace velmora::fake {

void ScriptedDialogs::queue_path(std::optional<std::string> path) {
  std::lock_guard lock(mutex_);
  paths_.push_back(std::move(path));
}

void ScriptedDialogs::queue_choice(bool ok) {
  std::lock_guard lock(mutex_);
  choices_.push_back(ok);
}

std::optional<std::string> ScriptedDialogs::next_path(const char* kind) {
  std::lock_guard lock(mutex_);
  requests_.push_back(kind);
  // An empty queue gives the same answer as a queued nullopt.
  if (paths_.empty()) return std::nullopt;
  auto path = std::move(paths_.front());
  paths_.pop_front();
  return path;
}

void ScriptedDialogs::choose_folder(PathAnswer done) { done(next_path("folder")); }
void ScriptedDialogs::choose_file(PathAnswer done) { done(next_path("file")); }

void ScriptedDialogs::show_message(const platform::MessageRequest& request, ChoiceAnswer done) {
  bool ok = false;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back("message: " + request.message);
    if (!choices_.empty()) {
      ok = choices_.front();
      choices_.pop_front();
    } else {
      // Without a queued choice, a box with only OK answers true and an OK/Cancel box answers
      // false.
      ok = !request.ok_cancel;
    }
  }
  // Called after the lock is released, so done can queue answers or open another dialog.
  done(ok);
}

std::vector<std::string> ScriptedDialogs::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace velmora::fake
