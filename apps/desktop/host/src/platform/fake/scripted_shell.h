#pragma once
// A WebViewShell for tests: run() hands the configuration and the delegate to a test-supplied script instead of
// opening windows, and returns what the script returns.

#include <functional>

#include "config/app_context.h"
#include "platform/web_view_shell.h"

namespace velmora::fake {

class ScriptedShell : public platform::WebViewShell {
 public:
  using Script = std::function<vault_sync::Result<void, std::string>(const AppContext&, platform::ShellDelegate&)>;

  explicit ScriptedShell(Script script) : script_(std::move(script)) {}
  vault_sync::Result<void, std::string> run(const AppContext& context, platform::ShellDelegate& delegate) override {
    return script_(context, delegate);
  }

 private:
  Script script_;
};

}  // namespace velmora::fake
