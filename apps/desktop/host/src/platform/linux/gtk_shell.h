#pragma once
// The Linux web-view shell: GTK 3 windows with WebKitGTK 4.1 web views, the embedded interface served from the
// velmora:// scheme, the command bridge and host events. Also the host's EventSink and MainThread.
// Included only by the program's entry point; no GTK type appears here.

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>

#include "platform/dialogs.h"
#include "platform/event_sink.h"
#include "platform/main_thread.h"
#include "platform/web_view_shell.h"
#include "platform/windows.h"

namespace velmora::gtk {

struct ShellOptions {
  // Lets WebDriver (WebKitWebDriver) drive the web views. Only for the end-to-end tests: it opens a local
  // inspector endpoint, so the program allows it only when started with --automation.
  bool automation = false;
  // With automation only: the instant (milliseconds since 1970 UTC) the interface's clock starts from, so a test
  // sees the same weekday and date on every run. Never set in a normal launch.
  std::optional<std::int64_t> pinned_clock_ms;
  // Shows the pages' alert() and confirm() boxes; WebKit's own boxes when null. Must outlive the shell.
  platform::Dialogs* dialogs = nullptr;
};

class GtkShell : public platform::WebViewShell, public platform::EventSink, public platform::MainThread {
 public:
  explicit GtkShell(ShellOptions options);
  ~GtkShell() override;

  // See WebViewShell::run. Fails when there is no display or when the windows cannot be made.
  vault_sync::Result<void, std::string> run(const AppContext& context, platform::ShellDelegate& delegate) override;
  // Thread-safe; delivered on the main thread to the windows that still show the embedded interface.
  void emit(std::string_view event, const nlohmann::ordered_json& payload, std::string_view target) override;
  // Thread-safe.
  void post(std::function<void()> work) override;
  // The shell's windows by label, for the window commands. Lives as long as the shell; main thread only.
  platform::Windows& windows();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmora::gtk
