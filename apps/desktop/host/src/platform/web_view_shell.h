#pragma once
// The desktop web-view shell: creates the windows of the configuration, serves the embedded interface to their web
// views, carries command calls from the pages to the host and events back, and runs the window event loop.

#include <string>

#include "platform/command_call.h"
#include "records/result.h"

namespace velmora {
struct AppContext;
}

namespace velmora::platform {

// What the shell calls back into the host. Both calls arrive on the main thread.
class ShellDelegate {
 public:
  virtual ~ShellDelegate() = default;
  // A page called a command. The call carries the calling window's label, already checked to come from the
  // embedded interface in the window's top frame; the host answers it exactly once through its responder.
  virtual void on_command(CommandCall call) = 0;
  // The user (or the system) asked to close the window `label`. The host cannot veto it.
  virtual void on_close_requested(const std::string& label) = 0;
};

class WebViewShell {
 public:
  virtual ~WebViewShell() = default;
  // Creates the windows described by `context` and runs the event loop on the calling (main) thread until the
  // `main` window has closed. Errors (no display, a window or web view that cannot be made) come back as text
  // before the loop starts. `context` and `delegate` must outlive the call.
  virtual vault_sync::Result<void, std::string> run(const AppContext& context, ShellDelegate& delegate) = 0;
};

}  // namespace velmora::platform
