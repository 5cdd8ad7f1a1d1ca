#pragma once
// The application handle that command bodies and background tasks receive: the managed states, the task runtime
// and the platform services. Add a service here (a reference member plus its accessor) when a command needs one;
// the objects behind it live for the whole run. Thread-safety is each member's own.

#include "platform/credential_store.h"
#include "platform/event_sink.h"
#include "platform/file_watcher.h"
#include "platform/main_thread.h"
#include "platform/task_clock.h"
#include "runtime/managed_states.h"
#include "runtime/task_runtime.h"
#include "services/host_services.h"

namespace velmora {

class AppHandle {
 public:
  AppHandle(ManagedStates& states, TaskRuntime& runtime, platform::EventSink& events,
            platform::MainThread& main_thread, services::HostServices& services,
            platform::CredentialStore& credentials, platform::FileWatcher& file_watcher,
            const platform::TaskClock& clock = platform::steady_task_clock())
      : states_(states), runtime_(runtime), events_(events), main_thread_(main_thread), services_(services),
        credentials_(credentials), file_watcher_(file_watcher), clock_(clock) {}

  template <class State>
  State& state() const { return states_.get<State>(); }
  ManagedStates& states() const { return states_; }
  TaskRuntime& runtime() const { return runtime_; }
  platform::EventSink& events() const { return events_; }
  platform::MainThread& main_thread() const { return main_thread_; }
  // The file scope and service, dialogs, global shortcuts and opener.
  services::HostServices& services() const { return services_; }
  // Where remembered sync keys live.
  platform::CredentialStore& credentials() const { return credentials_; }
  // Watches the vault for the background sync's debounce task.
  platform::FileWatcher& file_watcher() const { return file_watcher_; }
  // What the background tasks' intervals and quiet periods are measured on.
  const platform::TaskClock& clock() const { return clock_; }

 private:
  ManagedStates& states_;
  TaskRuntime& runtime_;
  platform::EventSink& events_;
  platform::MainThread& main_thread_;
  services::HostServices& services_;
  platform::CredentialStore& credentials_;
  platform::FileWatcher& file_watcher_;
  const platform::TaskClock& clock_;
};

}  // namespace velmora
