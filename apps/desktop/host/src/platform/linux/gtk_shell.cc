/*
 * Owns the GTK main loop and ties the web context, the windows and the host's delegate together
 * for the length of one run. run fills the shared runtime first, since the setup calls receive it,
 * then builds the windows and blocks in gtk_main. Other threads reach the windows only through
 * post, which queues work on the main loop; emit is built on it.
 */
#include "platform/linux/gtk_shell.h"

#include "platform/linux/asset_scheme.h"
#include "platform/linux/automation.h"
#include "platform/linux/bridge.h"
#include "platform/linux/shell_state.h"
#include "platform/linux/web_context.h"
#include "platform/linux/windows.h"

namespace velmora::gtk {
namespace {

// Removing the source makes the work run once; GLib then calls free_posted.
gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

// Registered as the source's destroy notification, so the work is freed with its source.
void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

struct GtkShell::State {
  ShellRuntime runtime;
};

GtkShell::GtkShell(ShellOptions options) : state_(std::make_unique<State>()) {
  state_->runtime.options = options;
  state_->runtime.main_thread = this;
}

GtkShell::~GtkShell() = default;

vault_sync::Result<void, std::string> GtkShell::run(const AppContext& context, platform::ShellDelegate& delegate) {
  ShellRuntime& runtime = state_->runtime;
  // Tried before anything is created, so failing here leaves nothing to undo.
  if (!gtk_init_check(nullptr, nullptr)) return std::string("cannot open a display (is DISPLAY set?)");
  runtime.context = &context;
  runtime.delegate = &delegate;
  g_set_application_name(context.product_name.c_str());
  g_set_prgname(context.package_name.c_str());

  runtime.web_context = make_web_context(context.identifier, runtime.options.automation);
  register_asset_scheme(runtime.web_context, context);
  if (runtime.options.automation) attach_automation(runtime);

  // On failure the windows made so far go first, then the web context, and the error is passed on
  // unchanged.
  auto created = create_windows(runtime);
  if (!created) {
    destroy_windows(runtime);
    g_object_unref(runtime.web_context);
    return created;
  }
  runtime.loop_running = true;
  gtk_main();
  runtime.loop_running = false;
  destroy_windows(runtime);
  // Work posted from now on never runs; nothing below may reach the delegate any more.
  runtime.delegate = nullptr;
  return {};
}

void GtkShell::emit(std::string_view event, const nlohmann::ordered_json& payload, std::string_view target) {
  // The views are copied into strings because the lambda runs after emit has returned, when the
  // caller's text may be gone. The window list is read inside it, on the main thread.
  post([this, event = std::string(event), payload, target = std::string(target)] {
    for (const auto& [label, window] : state_->runtime.windows) {
      // An empty target reaches every window; otherwise only the one whose label matches.
      if (target.empty() || target == label) deliver_event(window, event, payload);
    }
  });
}

void GtkShell::post(std::function<void()> work) {
  // Default priority, higher than the usual idle one, keeps redraws and other idle work from
  // holding posted work back.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(work)), free_posted);
}

}  // namespace velmora::gtk
