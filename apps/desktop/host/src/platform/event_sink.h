#pragma once
// Sends host events (`sync-poll-status`, `sync-keychain-status`, ...) to the pages of the windows.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::platform {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Delivers `event` with `payload` to every window's listeners of that event, or only to the window labelled
  // `target` when it is not empty. Never fails: a window that is gone or has no listener drops it.
  // Thread-safe: may be called from task threads; delivery happens later on the shell's main thread.
  virtual void emit(std::string_view event, const nlohmann::ordered_json& payload, std::string_view target = {}) = 0;
};

}  // namespace velmora::platform
