#include "platform/linux/navigation_lock.h"

#include <cstdio>
#include <string>

#include "webview/navigation_rule.h"

namespace velmora::gtk {
namespace {

// What a window's policy handler needs: the runtime's opener and the window's own label, whose grants decide
// whether a clicked link may leave for the system.
struct LockedWindow {
  ShellRuntime* runtime;
  std::string label;
};

void free_locked_window(gpointer data, GClosure*) { delete static_cast<LockedWindow*>(data); }

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // the default handling of a response
  const auto& locked = *static_cast<LockedWindow*>(data);
  auto& runtime = *locked.runtime;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool clicked_link =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
      webkit_navigation_action_is_user_gesture(action);

  auto verdict = decide_navigation(locked.label, uri ? uri : "", clicked_link);
  // The program opens no window of its own from a page, not even one of the embedded origin.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && verdict == NavigationVerdict::Allow) {
    verdict = NavigationVerdict::Refuse;
  }
  switch (verdict) {
    case NavigationVerdict::Allow:
      webkit_policy_decision_use(decision);
      break;
    case NavigationVerdict::OpenWithSystem:
      webkit_policy_decision_ignore(decision);
      if (auto opened = runtime.opener.open_uri(uri); !opened) {
        std::fprintf(stderr, "[opener] cannot open link: %s\n", opened.error().c_str());
      }
      break;
    case NavigationVerdict::Refuse:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

// window.open and the like: no new web view is ever created for a page.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

void attach_navigation_lock(ShellRuntime& runtime, ShellWindow& window) {
  g_signal_connect_data(window.view, "decide-policy", G_CALLBACK(on_decide_policy),
                        new LockedWindow{&runtime, window.label}, free_locked_window, GConnectFlags(0));
  g_signal_connect(window.view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace velmora::gtk
