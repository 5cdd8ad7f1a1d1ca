#pragma once
// The host process from its entry point until the window event loop ends.

#include "config/embedded_file_table.h"
#include "platform/credential_store.h"
#include "platform/event_sink.h"
#include "platform/file_watcher.h"
#include "platform/main_thread.h"
#include "platform/web_view_shell.h"
#include "services/host_services.h"

namespace velmora {

// The platform pieces `run` assembles the host on; all must outlive the call.
struct Platform {
  platform::WebViewShell& shell;
  platform::EventSink& events;
  platform::MainThread& main_thread;
  services::HostServices& services;  // file scope, dialogs, global shortcuts, opener
  platform::CredentialStore& credentials;
  platform::FileWatcher& file_watcher;  // the vault's changes, for background sync
};

// Exit codes of the process.
inline constexpr int kExitOk = 0;
inline constexpr int kExitShellFailed = 1;
inline constexpr int kExitConfigFailed = 101;

// Creates the managed states, the task runtime, the command tables and the close listener, builds the application
// configuration around `files` on a thread with an 8 MiB stack, and runs the shell until the main window has
// closed; then stops background work and joins the runtime's workers. Returns the process's exit code:
// 0 after a normal end; 101 when the configuration thread cannot start or the configuration fails to build (one
// line on standard error); 1 when the shell fails ("Fatal: failed to start application: <error>" and a newline on
// standard error).
int run(Platform& platform, EmbeddedFileTable files);

}  // namespace velmora
