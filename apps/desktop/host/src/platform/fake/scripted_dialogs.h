#pragma once
// Dialogs for host tests: every request is recorded, and answered at once from the answers the test queued
// (a path, nullopt for a cancelled chooser, or a choice for a message box). A request without a queued answer of
// its kind is answered as cancelled. Thread-safe.

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace velmora::fake {

class ScriptedDialogs : public platform::Dialogs {
 public:
  void queue_path(std::optional<std::string> path);
  void queue_choice(bool ok);

  void choose_folder(PathAnswer done) override;
  void choose_file(PathAnswer done) override;
  void show_message(const platform::MessageRequest& request, ChoiceAnswer done) override;

  // "folder", "file" or "message: <text>" for each request so far.
  std::vector<std::string> requests() const;

 private:
  std::optional<std::string> next_path(const char* kind);
  mutable std::mutex mutex_;
  std::deque<std::optional<std::string>> paths_;
  std::deque<bool> choices_;
  std::vector<std::string> requests_;
};

}  // namespace velmora::fake
