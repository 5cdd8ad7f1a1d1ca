#pragma once
// Global shortcuts for host tests: records what is bound, lets the test press a bound shortcut, and can be told to
// refuse every binding (as a display server without global shortcuts does). Main thread only, like the real one.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/global_shortcuts.h"

namespace velmora::fake {

class RecordingGlobalShortcuts : public platform::GlobalShortcuts {
 public:
  vault_sync::Result<void, std::string> bind(const std::string& accelerator, std::function<void()> on_press) override;
  void unbind(const std::string& accelerator) override;

  // When set, every bind fails with this text.
  std::optional<std::string> refusal;
  bool bound(const std::string& accelerator) const { return bound_.contains(accelerator); }
  // Calls the callback of a bound accelerator; false when it is not bound.
  bool press(const std::string& accelerator) const;

 private:
  std::map<std::string, std::function<void()>> bound_;
};

}  // namespace velmora::fake
