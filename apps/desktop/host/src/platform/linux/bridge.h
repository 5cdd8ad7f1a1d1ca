#pragma once
// The command bridge of one window: the injected page script, the reply-capable "velmora" message handler on the
// window's own content manager (so every call is known to come from that window), and event delivery.

#include <string_view>

#include "platform/linux/shell_state.h"

namespace velmora::gtk {

// Injects the bridge script into `window`'s top frame at document start and routes its calls to the runtime's
// delegate. A call is taken only while the window's page is the embedded interface (velmora://localhost);
// otherwise it is rejected without reaching the host. Answers from task threads are handed back to the main
// thread before they touch WebKit.
void attach_bridge(ShellRuntime& runtime, ShellWindow& window);

// Delivers a host event to `window`'s page listeners, when the window still shows the embedded interface.
void deliver_event(const ShellWindow& window, std::string_view event, const nlohmann::ordered_json& payload);

}  // namespace velmora::gtk
