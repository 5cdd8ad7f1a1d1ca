#pragma once
// Global shortcuts through keybinder-3.0 (X11 key grabs on the root window).

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/global_shortcuts.h"

namespace velmora::gtk {

class KeybinderShortcuts : public platform::GlobalShortcuts {
 public:
  KeybinderShortcuts() = default;
  ~KeybinderShortcuts() override;
  KeybinderShortcuts(const KeybinderShortcuts&) = delete;
  KeybinderShortcuts& operator=(const KeybinderShortcuts&) = delete;

  // See platform::GlobalShortcuts. Needs GTK initialised. Fails where the display is not X11 (Wayland has no
  // global key grabs) and where the X server refuses the grab.
  vault_sync::Result<void, std::string> bind(const std::string& accelerator, std::function<void()> on_press) override;
  void unbind(const std::string& accelerator) override;

 private:
  bool initialised_ = false;
  std::map<std::string, std::unique_ptr<std::function<void()>>> bound_;
};

}  // namespace velmora::gtk
