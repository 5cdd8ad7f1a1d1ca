/*
 * Serves queued answers first in, first out, and passes a call on to the wrapped dialogs when its
 * queue is empty. Both choosers draw on one path queue; message boxes have their own.
 */
#include "services/test_dialog_answers.h"

namespace velmora::services {

void TestDialogAnswers::queue_path(std::optional<std::string> path) {
  std::lock_guard lock(mutex_);
  paths_.push_back(std::move(path));
}

void TestDialogAnswers::queue_choice(bool ok) {
  std::lock_guard lock(mutex_);
  choices_.push_back(ok);
}

// A queued cancellation returns true with out set to nullopt, so callers must test the result, not
// out.
bool TestDialogAnswers::take_path(std::optional<std::string>& out) {
  std::lock_guard lock(mutex_);
  if (paths_.empty()) return false;
  out = std::move(paths_.front());
  paths_.pop_front();
  return true;
}

void TestDialogAnswers::choose_folder(PathAnswer done) {
  std::optional<std::string> path;
  if (take_path(path)) return done(std::move(path));
  real_.choose_folder(std::move(done));
}

void TestDialogAnswers::choose_file(PathAnswer done) {
  std::optional<std::string> path;
  if (take_path(path)) return done(std::move(path));
  real_.choose_file(std::move(done));
}

void TestDialogAnswers::show_message(const platform::MessageRequest& request, ChoiceAnswer done) {
  std::optional<bool> ok;
  {
    // The lock ends with this block, so done may queue more answers without deadlocking.
    std::lock_guard lock(mutex_);
    if (!choices_.empty()) {
      ok = choices_.front();
      choices_.pop_front();
    }
  }
  if (ok) return done(*ok);
  real_.show_message(request, std::move(done));
}

}  // namespace velmora::services
