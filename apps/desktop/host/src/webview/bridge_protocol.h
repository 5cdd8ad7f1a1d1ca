#pragma once
// The page side of the bridge and the messages it exchanges with the host.
//
// At document start, in the top frame only, each window's page gets `window.__VELMORA__` (frozen, not
// replaceable):
//   label                 the window's label ("main" or "floating-capture")
//   invoke(cmd, args)     calls a command; resolves with its JSON result, rejects with its message text (a string)
//   listen(event, fn)     calls fn({event, payload}) for each host event of that name; returns the unlisten function
//   emit(event, payload)  sends an event to every window (the "event.emit" platform command)
//   pinnedClock           only in a launch for automated tests that asked for it: the instant (milliseconds since
//                         1970 UTC) at which the interface's clock starts, so date-dependent screens are reproducible
// A call travels as the text {"cmd": name, "args": object, "frame": token} through the "velmora" script message
// handler; the reply is the text {"ok": true, "value": result} or {"ok": false, "error": message}. The message
// handler is visible to every frame of the page, the script only to the top frame: the token, which the script
// keeps to itself, is what tells a call of the top frame from one a child frame posts directly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/command_call.h"

namespace velmora {

// The name of the script message handler the page posts to.
inline constexpr const char* kBridgeHandlerName = "velmora";

// The script injected into the top frame of the window labelled `label`, posting `frame_token` with every call;
// `pinned_clock_ms` only for automated tests.
std::string bridge_script(std::string_view label, std::string_view frame_token,
                          std::optional<std::int64_t> pinned_clock_ms = std::nullopt);

// A fresh unguessable token for one window's bridge script: 32 lower-case hexadecimal digits.
std::string new_frame_token();

struct BridgeRequest {
  std::string command;
  Json args;
  std::string frame;  // the token the call came with; empty when it had none
};

// Reads a call posted by the page. Nothing when the text is not such a call (not JSON, no string "cmd").
// A missing "args" reads as null. A lone UTF-16 surrogate in a text (which the page's JSON writer sends as an
// escape such as "\ud800") reads as U+FFFD, as ill-formed text does everywhere else; the call is not refused.
std::optional<BridgeRequest> parse_bridge_request(std::string_view text);

// The reply text for `result`.
std::string bridge_reply(CommandResult result);

// The reply text for a result that holds a secret (the pairing offer's QR data, which carries the vault key),
// made without leaving a copy of it behind: the result's value is moved into the reply rather than copied, the
// text is written into one buffer sized beforehand (it never moves while it grows), and every text of the value
// is zeroed once written (`result` is left without its value). The caller zeroes the returned text once it
// has been handed on. Same text as `bridge_reply`.
std::string secret_bridge_reply(CommandResult& result);

// Script that delivers the event `event` with `payload` to the page's listeners. The event travels as one
// escaped string literal that the page parses, so nothing of it is ever spliced into the script as code.
std::string event_delivery_script(std::string_view event, const Json& payload);

}  // namespace velmora
