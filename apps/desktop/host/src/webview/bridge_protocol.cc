#include "webview/bridge_protocol.h"

#include <algorithm>
#include <array>

#include "crypto/random.h"
#include "crypto/secret_bytes.h"
#include "platform/secret_arguments.h"
#include "webview/js_literal.h"

namespace velmora {

std::string bridge_script(std::string_view label, std::string_view frame_token,
                          std::optional<std::int64_t> pinned_clock_ms) {
  // The token lives only in this closure, and the functions that handle it are taken before any page script runs,
  // so page code (or a child frame reaching into this one) can neither read it nor intercept it.
  return R"JS((() => {
  "use strict";
  if (window.top !== window || Object.prototype.hasOwnProperty.call(window, "__VELMORA__")) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmora;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const frame = )JS" +
         js_string_literal(frame_token) + R"JS(;
  const listeners = new Map();
  const invoke = (cmd, args) =>
    Promise.resolve()
      .then(() => post(stringify({ cmd: String(cmd), args: args === undefined ? {} : args, frame })))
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

std::string new_frame_token() {
  std::array<std::uint8_t, 16> bytes;
  vault_sync::fill_random(bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const std::uint8_t b : bytes) {
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 15]);
  }
  return token;
}

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The UTF-16 unit of the escape "\uXXXX" starting at `at`, if there is one.
std::optional<unsigned> escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    if (!is_hex(text[i])) return std::nullopt;
    unit = unit * 16 + static_cast<unsigned>(text[i] <= '9' ? text[i] - '0' : (text[i] | 0x20) - 'a' + 10);
  }
  return unit;
}

// `text` with every escape of a lone surrogate (a high one not followed by an escaped low one, or a low one
// alone) written as the escape of U+FFFD. Escapes are found by walking the JSON text's strings, so an escaped
// backslash followed by "u" is left alone.
std::string replace_lone_surrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (!in_string || c != '\\') {
      if (c == '"') in_string = !in_string;
      out.push_back(c);
      ++i;
      continue;
    }
    const auto unit = escaped_unit(text, i);
    if (!unit) {  // another escape: copy it whole
      out.append(text.substr(i, std::min<std::size_t>(2, text.size() - i)));
      i += 2;
      continue;
    }
    if (*unit >= 0xD800 && *unit <= 0xDBFF) {
      const auto next = escaped_unit(text, i + 6);
      if (next && *next >= 0xDC00 && *next <= 0xDFFF) {
        out.append(text.substr(i, 12));
        i += 12;
        continue;
      }
    }
    out.append(*unit >= 0xD800 && *unit <= 0xDFFF ? std::string_view("\\ufffd") : text.substr(i, 6));
    i += 6;
  }
  return out;
}

}  // namespace

std::optional<BridgeRequest> parse_bridge_request(std::string_view text) {
  std::string well_formed = replace_lone_surrogates(text);
  Json message = Json::parse(well_formed, nullptr, false);
  vault_sync::secure_zero(well_formed);  // it may hold a passphrase
  if (message.is_discarded() || !message.is_object()) return std::nullopt;
  const auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return std::nullopt;
  BridgeRequest request{cmd->get<std::string>(), nullptr, {}};
  if (const auto args = message.find("args"); args != message.end()) request.args = std::move(*args);
  if (const auto frame = message.find("frame"); frame != message.end() && frame->is_string())
    request.frame = frame->get<std::string>();
  return request;
}

std::string bridge_reply(CommandResult result) {
  Json reply;
  // Moved, not copied: a batch of file texts is megabytes.
  if (result.ok()) {
    reply["ok"] = true;
    reply["value"] = std::move(result.value());
  } else {
    reply["ok"] = false;
    reply["error"] = std::move(result).error();
  }
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// A size the compact text of `value` cannot exceed: every text byte escaped to six, every number at most 32.
std::size_t dumped_size_bound(const Json& value) {
  if (value.is_string()) return 6 * value.get_ref<const std::string&>().size() + 2;
  if (value.is_object()) {
    std::size_t size = 2;
    for (const auto& [key, member] : value.items()) size += 6 * key.size() + 4 + dumped_size_bound(member);
    return size;
  }
  if (value.is_array()) {
    std::size_t size = 2;
    for (const auto& item : value) size += 1 + dumped_size_bound(item);
    return size;
  }
  return 32;
}

// Writes the compact text of `value` into `text` without it ever growing past what was reserved. Never inlined:
// the writer keeps the last stretch of escaped text in a buffer of its own on the stack, which only a frame of its
// own lets the caller zero once it has returned.
[[gnu::noinline]] void dump_in_place(const Json& value, std::string& text) {
  text.reserve(dumped_size_bound(value));
  nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char, std::string>(text), ' ',
                                            Json::error_handler_t::replace);
  writer.dump(value, false, false, 0);
}

}  // namespace

std::string secret_bridge_reply(CommandResult& result) {
  Json reply;
  if (result.ok()) {
    reply["ok"] = true;
    reply["value"] = std::move(result.value());
  } else {
    reply["ok"] = false;
    reply["error"] = std::move(result).error();
  }
  std::string text;
  dump_in_place(reply, text);
  scrub_text_values(reply);
  // The writer's own buffer of escaped text lay on this stack, and the copies went through the vector registers.
  vault_sync::wipe_thread_traces();
  return text;
}

std::string event_delivery_script(std::string_view event, const Json& payload) {
  Json message;
  message["event"] = std::string(event);
  message["payload"] = payload;
  const auto text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  return "window.__VELMORA_DELIVER__ && window.__VELMORA_DELIVER__(" + js_string_literal(text) + ");";
}

}  // namespace velmora
