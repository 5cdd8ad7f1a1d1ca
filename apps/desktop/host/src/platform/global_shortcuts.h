#pragma once
// System-wide keyboard shortcuts that fire while another program has the focus.

#include <functional>
#include <string>

#include "records/result.h"

namespace velmora::platform {

class GlobalShortcuts {
 public:
  virtual ~GlobalShortcuts() = default;
  // Binds `accelerator` (GTK form, e.g. "<Control><Shift>c") and calls `on_press` on the main thread for each
  // press, until unbound; binding it again replaces the callback. Fails with a text that says why where it cannot
  // bind (a display server without global shortcuts, a key another program holds). Main thread only.
  virtual vault_sync::Result<void, std::string> bind(const std::string& accelerator, std::function<void()> on_press) = 0;
  // Releases `accelerator`; nothing happens when it is not bound. Main thread only.
  virtual void unbind(const std::string& accelerator) = 0;
};

}  // namespace velmora::platform
