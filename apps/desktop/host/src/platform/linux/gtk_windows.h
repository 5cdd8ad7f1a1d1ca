#pragma once
// The shell's GTK windows by label, for the pages' window commands.

#include "platform/linux/shell_state.h"
#include "platform/windows.h"

namespace velmora::gtk {

class GtkWindows : public platform::Windows {
 public:
  // `runtime` must outlive this object; windows that are gone answer "no window labelled <label>".
  explicit GtkWindows(ShellRuntime& runtime) : runtime_(runtime) {}

  std::vector<std::string> labels() override;
  vault_sync::Result<bool, std::string> is_visible(const std::string& label) override;
  Done show(const std::string& label) override;
  Done hide(const std::string& label) override;
  Done close(const std::string& label) override;
  Done minimize(const std::string& label) override;
  Done maximize(const std::string& label) override;
  Done toggle_maximize(const std::string& label) override;
  Done start_dragging(const std::string& label) override;
  Done set_size(const std::string& label, int width, int height) override;

 private:
  GtkWindow* find(const std::string& label) const;
  ShellRuntime& runtime_;
};

}  // namespace velmora::gtk
