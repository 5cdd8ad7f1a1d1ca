#pragma once
// The program's windows by label, for the pages' window commands: show, hide, ask, close, minimise, maximise,
// drag and resize. Every call acts at once and answers at once. Main thread only.

#include <string>
#include <vector>

#include "records/result.h"

namespace velmora::platform {

class Windows {
 public:
  using Done = vault_sync::Result<void, std::string>;

  virtual ~Windows() = default;
  // Labels of the windows that exist (shown or hidden).
  virtual std::vector<std::string> labels() = 0;
  // Each of these fails with "no window labelled <label>" when there is none.
  virtual vault_sync::Result<bool, std::string> is_visible(const std::string& label) = 0;
  virtual Done show(const std::string& label) = 0;  // maps and raises it
  virtual Done hide(const std::string& label) = 0;
  // Asks the window to close, exactly as its frame's close button would (the close request reaches the host).
  virtual Done close(const std::string& label) = 0;
  virtual Done minimize(const std::string& label) = 0;
  virtual Done maximize(const std::string& label) = 0;
  virtual Done toggle_maximize(const std::string& label) = 0;
  // Lets the user move the window with the pointer button that is down now (a frameless window's title bar).
  virtual Done start_dragging(const std::string& label) = 0;
  // Resizes to `width` by `height` logical pixels; the top-left corner stays.
  virtual Done set_size(const std::string& label, int width, int height) = 0;
};

}  // namespace velmora::platform
