#pragma once
// An application handle over in-memory doubles, for host tests: real managed states and task runtime, a recording
// event sink, a manual main thread and a credential store in memory.

#include "app/app_handle.h"
#include "platform/fake/manual_main_thread.h"
#include "platform/fake/memory_credential_store.h"
#include "platform/fake/recording_event_sink.h"

namespace velmora::fake {

struct FakeApp {
  ManagedStates states;
  TaskRuntime runtime;
  RecordingEventSink events;
  ManualMainThread main_thread;
  MemoryCredentialStore credentials;
  AppHandle handle{states, runtime, events, main_thread, credentials};

  ~FakeApp() { runtime.shutdown(); }
};

}  // namespace velmora::fake
