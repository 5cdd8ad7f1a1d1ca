#pragma once
// An application handle over in-memory doubles, for host tests: real managed states and task runtime, a recording
// event sink and a manual main thread.

#include "app/app_handle.h"
#include "platform/fake/manual_main_thread.h"
#include "platform/fake/recording_event_sink.h"

namespace velmora::fake {

struct FakeApp {
  ManagedStates states;
  TaskRuntime runtime;
  RecordingEventSink events;
  ManualMainThread main_thread;
  AppHandle handle{states, runtime, events, main_thread};

  ~FakeApp() { runtime.shutdown(); }
};

}  // namespace velmora::fake
