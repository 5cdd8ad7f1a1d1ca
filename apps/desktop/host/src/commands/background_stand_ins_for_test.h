#pragma once
// Running stand-ins for the interval poller (with its wake signal) and the debounce task, put into their managed
// states the way background sync puts the real ones, so that a command test can see them stopped. They end when
// aborted. Header-only: test support stays out of the program.

#include <chrono>
#include <memory>
#include <thread>

#include "platform/fake/fake_app.h"
#include "runtime/managed_states.h"

namespace velmora {

struct BackgroundStandIns {
  TaskHandle poller;
  TaskHandle watcher;
};

inline BackgroundStandIns start_background_stand_ins(fake::FakeApp& app) {
  auto wait_for_abort = [](const CancelToken& token) {
    while (!token.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  BackgroundStandIns tasks{app.runtime.spawn(wait_for_abort), app.runtime.spawn(wait_for_abort)};
  app.states.get<SyncPollerState>().put_poller_task(tasks.poller);
  app.states.get<SyncPollerState>().set_wake_signal(std::make_shared<Notification>());
  app.states.get<FileWatcherState>().put_watcher_task(tasks.watcher);
  return tasks;
}

// Whether both stand-ins have ended within five seconds (aborted, they end at once).
inline bool background_stand_ins_ended(const BackgroundStandIns& tasks) {
  const auto ended = [&tasks] { return tasks.poller.finished() && tasks.watcher.finished(); };
  for (int i = 0; i < 5000 && !ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return ended();
}

// Whether both stand-ins ended and background sync was left stopped: no task and no wake-up signal in the states.
inline bool background_stand_ins_stopped(fake::FakeApp& app, const BackgroundStandIns& tasks) {
  return background_stand_ins_ended(tasks) && !app.states.get<SyncPollerState>().take_poller_task() &&
         !app.states.get<SyncPollerState>().wake_signal() && !app.states.get<FileWatcherState>().take_watcher_task();
}

}  // namespace velmora
