#pragma once
// An EventSink for tests that records every emitted event. Thread-safe.

#include <mutex>
#include <string>
#include <vector>

#include "platform/event_sink.h"

namespace velmora::fake {

class RecordingEventSink : public platform::EventSink {
 public:
  struct Event {
    std::string name;
    nlohmann::ordered_json payload;
    std::string target;
  };

  void emit(std::string_view event, const nlohmann::ordered_json& payload, std::string_view target) override;
  std::vector<Event> events() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace velmora::fake
