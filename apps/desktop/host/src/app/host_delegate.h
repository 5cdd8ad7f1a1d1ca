#pragma once
// Connects the shell's callbacks to the host: command calls go to the router, close requests to the listener.

#include "commands/command_router.h"
#include "platform/web_view_shell.h"
#include "runtime/app_handle.h"

namespace velmora {

class HostDelegate : public platform::ShellDelegate {
 public:
  HostDelegate(const AppHandle& app, const CommandRouter& router) : app_(app), router_(router) {}

  void on_command(CommandCall call) override;
  void on_close_requested(const std::string& label) override;

 private:
  const AppHandle& app_;
  const CommandRouter& router_;
};

}  // namespace velmora
