#pragma once
// Native dialogs: the folder and file choosers and message boxes.
//
// Every call shows its own dialog and returns at once; the answer arrives later through `done`, exactly once, on
// the main thread. Call only from the main thread (post there first from a task). Several dialogs may be open at
// once; each answers on its own.

#include <functional>
#include <optional>
#include <string>

namespace velmora::platform {

enum class MessageKind { Info, Warning, Error };

struct MessageRequest {
  std::string title;    // may be empty
  std::string message;
  MessageKind kind = MessageKind::Info;
  bool ok_cancel = false;  // false: one OK button
};

class Dialogs {
 public:
  using PathAnswer = std::function<void(std::optional<std::string>)>;
  using ChoiceAnswer = std::function<void(bool)>;

  virtual ~Dialogs() = default;
  // The chosen folder's absolute path, or nullopt when the user cancelled.
  virtual void choose_folder(PathAnswer done) = 0;
  // The chosen file's absolute path (any file), or nullopt when the user cancelled.
  virtual void choose_file(PathAnswer done) = 0;
  // True when the user chose OK; false for Cancel or closing an OK/Cancel box. A box with only OK answers true.
  virtual void show_message(const MessageRequest& request, ChoiceAnswer done) = 0;
};

}  // namespace velmora::platform
