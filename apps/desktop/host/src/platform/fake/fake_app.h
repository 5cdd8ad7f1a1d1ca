#pragma once
// An application handle over in-memory doubles, for host tests: real managed states and task runtime, a recording
// event sink, a manual main thread, a credential store in memory, a scripted file watcher, host services with a
// real file scope and scripted folder change notices (refusing every watch unless told, so listings are walked) over
// scripted dialogs, recorded shortcuts and a recording opener, and the steady clock unless the
// test hands in another (a ManualTaskClock that outlives the app).

#include "platform/fake/manual_main_thread.h"
#include "platform/fake/memory_credential_store.h"
#include "platform/fake/recording_event_sink.h"
#include "platform/fake/recording_global_shortcuts.h"
#include "platform/fake/recording_opener.h"
#include "platform/fake/recording_windows.h"
#include "platform/fake/scripted_dialogs.h"
#include "platform/fake/scripted_file_watcher.h"
#include "platform/fake/scripted_folder_changes.h"
#include "runtime/app_handle.h"

namespace velmora::fake {

struct FakeApp {
  explicit FakeApp(const platform::TaskClock& task_clock = platform::steady_task_clock()) : clock(task_clock) {}

  const platform::TaskClock& clock;
  ManagedStates states;
  TaskRuntime runtime;
  RecordingEventSink events;
  ManualMainThread main_thread;
  ScriptedDialogs dialogs;
  RecordingGlobalShortcuts shortcuts;
  RecordingOpener opener;
  RecordingWindows windows;
  ScriptedFolderChanges folder_changes;
  services::HostServices services{dialogs, shortcuts, opener, windows, folder_changes};
  MemoryCredentialStore credentials;
  ScriptedFileWatcher file_watcher;
  AppHandle handle{states, runtime, events, main_thread, services, credentials, file_watcher, clock};

  ~FakeApp() { runtime.shutdown(); }
};

}  // namespace velmora::fake
