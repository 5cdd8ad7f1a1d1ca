#pragma once
// An application handle over in-memory doubles, for host tests: real managed states and task runtime, a recording
// event sink, a manual main thread, and host services with a real file scope over scripted dialogs, recorded
// shortcuts and a recording opener.

#include "app/app_handle.h"
#include "platform/fake/manual_main_thread.h"
#include "platform/fake/recording_event_sink.h"
#include "platform/fake/recording_global_shortcuts.h"
#include "platform/fake/recording_opener.h"
#include "platform/fake/recording_windows.h"
#include "platform/fake/scripted_dialogs.h"

namespace velmora::fake {

struct FakeApp {
  ManagedStates states;
  TaskRuntime runtime;
  RecordingEventSink events;
  ManualMainThread main_thread;
  ScriptedDialogs dialogs;
  RecordingGlobalShortcuts shortcuts;
  RecordingOpener opener;
  RecordingWindows windows;
  services::HostServices services{dialogs, shortcuts, opener, windows};
  AppHandle handle{states, runtime, events, main_thread, services};

  ~FakeApp() { runtime.shutdown(); }
};

}  // namespace velmora::fake
