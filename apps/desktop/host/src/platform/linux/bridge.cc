#include "platform/linux/bridge.h"

#include <cstring>
#include <memory>

#include "crypto/secret_bytes.h"

#include "platform/secret_arguments.h"
#include "webview/bridge_protocol.h"
#include "webview/navigation_rule.h"

namespace velmora::gtk {
namespace {

struct Endpoint {
  ShellRuntime* runtime;
  std::string label;
  std::string frame_token;  // known to the top frame's bridge script alone
};

constexpr const char* kOnlyMainFrame = "bridge calls are accepted only from the main frame of the embedded interface";

// A pending reply, answered once on the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;

  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), js(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  }
  void send(const std::string& text) const {
    JSCValue* value = jsc_value_new_string(js, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
};

// A reply's text, zeroed when it goes if it holds a secret (sent or not).
struct ReplyText {
  std::string text;
  bool secret;
  ReplyText(std::string t, bool s) : text(std::move(t)), secret(s) {}
  ~ReplyText() {
    if (secret) vault_sync::secure_zero(text);
  }
};

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

// The origin check. The message signal does not say which frame posted, so the check rests on these: the bridge
// script is injected into the top frame only and posts the window's frame token, which no other frame can know
// (a child frame sees the message handler, not the script); the navigation lock keeps every frame of the window
// on the embedded origin (and the content policy allows no other frame source); and here the window's page itself
// must be the embedded interface.
bool from_embedded_page(const ShellWindow& window) {
  const char* uri = window.view ? webkit_web_view_get_uri(window.view) : nullptr;
  return uri && is_embedded_uri(uri);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  const auto* endpoint = static_cast<Endpoint*>(data);
  ShellRuntime& runtime = *endpoint->runtime;
  const ShellWindow* window = runtime.window(endpoint->label);
  if (!window || !from_embedded_page(*window)) {
    webkit_script_message_reply_return_error_message(reply, kOnlyMainFrame);
    return TRUE;
  }
  std::optional<BridgeRequest> request;
  if (jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    request = parse_bridge_request(text);
    vault_sync::secure_zero(text, std::strlen(text));  // the call may carry a passphrase
    g_free(text);
  }
  if (!request) {
    webkit_script_message_reply_return_error_message(reply, "malformed bridge message");
    return TRUE;
  }
  if (request->frame != endpoint->frame_token) {
    scrub_text_values(request->args);
    webkit_script_message_reply_return_error_message(reply, kOnlyMainFrame);
    return TRUE;
  }

  platform::MainThread* main_thread = runtime.main_thread;
  // WebKit's and JavaScriptCore's objects may be touched on the main thread only, and the last holder of a reply can
  // be a worker thread that ran the command: the reply and its context are released on the main thread.
  std::shared_ptr<PendingReply> pending(new PendingReply(reply, jsc_value_get_context(value)),
                                        [main_thread](PendingReply* held) {
                                          if (on_main_thread()) {
                                            delete held;
                                          } else {
                                            main_thread->post([held] { delete held; });
                                          }
                                        });
  Responder responder([pending, main_thread](CommandResult result, bool secret) {
    auto text = std::make_shared<ReplyText>(secret ? secret_bridge_reply(result) : bridge_reply(std::move(result)), secret);
    if (on_main_thread()) {
      pending->send(text->text);
    } else {
      main_thread->post([pending, text] { pending->send(text->text); });
    }
  });
  runtime.delegate->on_command(
      CommandCall{endpoint->label, std::move(request->command), std::move(request->args), std::move(responder)});
  return TRUE;
}

void free_endpoint(gpointer data, GClosure*) { delete static_cast<Endpoint*>(data); }

}  // namespace

void attach_bridge(ShellRuntime& runtime, ShellWindow& window) {
  const std::string frame_token = new_frame_token();
  const std::string source = bridge_script(window.label, frame_token, runtime.options.pinned_clock_ms);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(window.content_manager, script);
  webkit_user_script_unref(script);

  webkit_user_content_manager_register_script_message_handler_with_reply(window.content_manager,
                                                                         kBridgeHandlerName, nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandlerName;
  g_signal_connect_data(window.content_manager, signal.c_str(), G_CALLBACK(on_message),
                        new Endpoint{&runtime, window.label, frame_token}, free_endpoint, GConnectFlags(0));
}

void deliver_event(const ShellWindow& window, std::string_view event, const nlohmann::ordered_json& payload) {
  if (!window.window || !from_embedded_page(window)) return;
  const std::string script = event_delivery_script(event, payload);
  webkit_web_view_evaluate_javascript(window.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace velmora::gtk
