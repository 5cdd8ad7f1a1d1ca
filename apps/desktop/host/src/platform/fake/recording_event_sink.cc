/*
 * Appends each event to a list under a mutex; events() returns a copy, which later emits don't
 * change.
 */
#include "platform/fake/recording_event_sink.h"

namespace velmora::fake {

void RecordingEventSink::emit(std::string_view event, const nlohmann::ordered_json& payload,
                              std::string_view target) {
  std::lock_guard lock(mutex_);
  events_.push_back(Event{std::string(event), payload, std::string(target)});
}

std::vector<RecordingEventSink::Event> RecordingEventSink::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

}  // namespace velmora::fake
