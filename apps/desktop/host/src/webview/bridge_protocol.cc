#include "webview/bridge_protocol.h"

#include "webview/js_literal.h"

namespace velmora {

std::string bridge_script(std::string_view label, std::optional<std::int64_t> pinned_clock_ms) {
  return R"JS((() => {
  "use strict";
  if (window.top !== window || Object.prototype.hasOwnProperty.call(window, "__VELMORA__")) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmora;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const listeners = new Map();
  const invoke = (cmd, args) =>
    Promise.resolve()
      .then(() => post(JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args })))
      .then(
        (text) => {
          const reply = JSON.parse(text);
          if (reply.ok) return reply.value;
          throw reply.error;
        },
        (error) => {
          throw error && error.message !== undefined ? error.message : String(error);
        },
      );
  const listen = (event, fn) => {
    const name = String(event);
    let set = listeners.get(name);
    if (!set) listeners.set(name, (set = new Set()));
    const entry = (e) => fn(e);
    set.add(entry);
    return () => {
      set.delete(entry);
    };
  };
  const emit = (event, payload) =>
    invoke("event.emit", { event: String(event), payload: payload === undefined ? null : payload });
  const deliver = (text) => {
    const message = JSON.parse(text);
    const set = listeners.get(message.event);
    if (!set) return;
    for (const fn of Array.from(set)) {
      try {
        fn({ event: message.event, payload: message.payload });
      } catch (error) {
        console.error(error);
      }
    }
  };
  const api = Object.freeze({ label: )JS" +
         js_string_literal(label) + R"JS(, invoke, listen, emit)JS" +
         (pinned_clock_ms ? ", pinnedClock: " + std::to_string(*pinned_clock_ms) : std::string()) + R"JS( });
  Object.defineProperty(window, "__VELMORA__", { value: api, writable: false, configurable: false });
  Object.defineProperty(window, "__VELMORA_DELIVER__", { value: deliver, writable: false, configurable: false });
})();
)JS";
}

std::optional<BridgeRequest> parse_bridge_request(std::string_view text) {
  Json message = Json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return std::nullopt;
  const auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return std::nullopt;
  BridgeRequest request{cmd->get<std::string>(), nullptr};
  if (const auto args = message.find("args"); args != message.end()) request.args = std::move(*args);
  return request;
}

std::string bridge_reply(const CommandResult& result) {
  Json reply;
  if (result.ok()) {
    reply["ok"] = true;
    reply["value"] = result.value();
  } else {
    reply["ok"] = false;
    reply["error"] = result.error();
  }
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string event_delivery_script(std::string_view event, const Json& payload) {
  Json message;
  message["event"] = std::string(event);
  message["payload"] = payload;
  const auto text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  return "window.__VELMORA_DELIVER__ && window.__VELMORA_DELIVER__(" + js_string_literal(text) + ");";
}

}  // namespace velmora
