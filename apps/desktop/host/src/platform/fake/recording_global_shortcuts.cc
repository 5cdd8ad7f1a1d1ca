/*
 * Maps each accelerator to its callback, which press() looks up and calls directly.
 */
#include "platform/fake/recording_global_shortcuts.h"

namespace velmora::fake {

vault_sync::Result<void, std::string> RecordingGlobalShortcuts::bind(const std::string& accelerator,
                                                                     std::function<void()> on_press) {
  // A refused bind leaves an earlier binding of the same accelerator in place.
  if (refusal) return *refusal;
  // Binding an accelerator again replaces its callback.
  bound_[accelerator] = std::move(on_press);
  return {};
}

void RecordingGlobalShortcuts::unbind(const std::string& accelerator) { bound_.erase(accelerator); }

bool RecordingGlobalShortcuts::press(const std::string& accelerator) const {
  const auto it = bound_.find(accelerator);
  if (it == bound_.end()) return false;
  it->second();
  return true;
}

}  // namespace velmora::fake
