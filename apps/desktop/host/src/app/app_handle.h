#pragma once
// The application handle that command bodies and background tasks receive: the managed states, the task runtime
// and the platform services. Add a service here (a reference member plus its accessor) when a command needs one;
// the objects behind it live for the whole run. Thread-safety is each member's own.

#include "app/managed_states.h"
#include "app/task_runtime.h"
#include "platform/event_sink.h"
#include "platform/main_thread.h"

namespace velmora {

class AppHandle {
 public:
  AppHandle(ManagedStates& states, TaskRuntime& runtime, platform::EventSink& events,
            platform::MainThread& main_thread)
      : states_(states), runtime_(runtime), events_(events), main_thread_(main_thread) {}

  template <class State>
  State& state() const { return states_.get<State>(); }
  ManagedStates& states() const { return states_; }
  TaskRuntime& runtime() const { return runtime_; }
  platform::EventSink& events() const { return events_; }
  platform::MainThread& main_thread() const { return main_thread_; }

 private:
  ManagedStates& states_;
  TaskRuntime& runtime_;
  platform::EventSink& events_;
  platform::MainThread& main_thread_;
};

}  // namespace velmora
