#pragma once
// Dialogs whose answers an end-to-end test can give in advance. Wraps the real dialogs: a chooser or message box
// that finds a queued answer of its kind takes it at once, without showing anything; with none queued the real
// dialog is shown. The program installs this only when it is started for automated tests, so a normal launch has
// no way to answer a dialog for the user. Thread-safe.

#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/dialogs.h"

namespace velmora::services {

class TestDialogAnswers : public platform::Dialogs {
 public:
  // `real` must outlive this object.
  explicit TestDialogAnswers(platform::Dialogs& real) : real_(real) {}

  // The next folder or file chooser answers `path` (nullopt: as if cancelled).
  void queue_path(std::optional<std::string> path);
  // The next message box answers `ok`.
  void queue_choice(bool ok);

  void choose_folder(PathAnswer done) override;
  void choose_file(PathAnswer done) override;
  void show_message(const platform::MessageRequest& request, ChoiceAnswer done) override;

 private:
  bool take_path(std::optional<std::string>& out);

  platform::Dialogs& real_;
  std::mutex mutex_;
  std::deque<std::optional<std::string>> paths_;
  std::deque<bool> choices_;
};

}  // namespace velmora::services
