/*
 * Connects WebKit's automation signals in two stages: the web context's signal announces a
 * session, and only then is that session's request for a view connected. Both handlers get the
 * same raw pointer to the runtime, which must therefore outlive the signals.
 */
#include "platform/linux/automation.h"

#include "config/window_labels.h"

namespace velmora::gtk {
namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& runtime = *static_cast<ShellRuntime*>(data);
  // Looked up at each request, so a main window created after the session began is still found;
  // without one the answer is null.
  const ShellWindow* main = runtime.window(kMainWindowLabel);
  return main ? main->view : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& runtime = *static_cast<ShellRuntime*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, runtime.context->product_name.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(runtime.context->version.major),
                                      static_cast<guint64>(runtime.context->version.minor),
                                      static_cast<guint64>(runtime.context->version.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void attach_automation(ShellRuntime& runtime) {
  g_signal_connect(runtime.web_context, "automation-started", G_CALLBACK(on_automation_started), &runtime);
}

}  // namespace velmora::gtk
