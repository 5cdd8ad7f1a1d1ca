/*
 * Checks what a close request stops and what it leaves alone, and that the full shutdown also
 * reaches a task no state holds. The tests park real tasks in the poller and watcher slots of a
 * fake app, send an event, then look at the tasks and at what the slots still hold.
 */
#include "app/close_listener.h"

#include <gtest/gtest.h>

#include "app/shutdown.h"
#include "platform/fake/fake_app.h"

namespace velmora {
namespace {

// A background task that runs until aborted, like the poller or the debounce task.
TaskHandle start_background_task(TaskRuntime& runtime) {
  return runtime.spawn([](const CancelToken& token) {
    // sleep_for has to turn false once the token is cancelled, or the joins in these tests would
    // hang.
    while (token.sleep_for(std::chrono::milliseconds(50))) {
    }
  });
}

TEST(CloseListener, ACloseRequestOfEitherWindowStopsPollerAndWatcherButKeepsTheKey) {
  for (const char* window : {"main", "floating-capture"}) {
    fake::FakeApp app;
    auto& poller = app.states.get<SyncPollerState>();
    auto& watcher = app.states.get<FileWatcherState>();
    const auto poller_task = start_background_task(app.runtime);
    const auto watcher_task = start_background_task(app.runtime);
    poller.put_poller_task(poller_task);
    watcher.put_watcher_task(watcher_task);
    app.states.get<SyncKeyState>().set_master_key(MasterKey());
    app.states.get<PairingState>().set_pairing_token("ABC123");

    on_close_requested(app.handle, window, WindowEventKind::CloseRequested);
    // Joining before the checks proves that the abort reached the task: one that was not aborted
    // would loop on and hang the test here.
    poller_task.join();
    watcher_task.join();
    // An empty slot shows that the stop took the handle out and did not only abort the task.
    EXPECT_FALSE(poller.take_poller_task()) << window;
    EXPECT_FALSE(watcher.take_watcher_task()) << window;
    EXPECT_TRUE(app.states.get<SyncKeyState>().has_master_key()) << window;
    EXPECT_EQ(app.states.get<PairingState>().pairing_token(), "ABC123") << window;
  }
}

TEST(CloseListener, OtherWindowEventsNeverStopBackgroundSync) {
  fake::FakeApp app;
  const auto task = start_background_task(app.runtime);
  app.states.get<SyncPollerState>().put_poller_task(task);
  for (auto kind : {WindowEventKind::Destroyed, WindowEventKind::Resized, WindowEventKind::Moved,
                    WindowEventKind::Focused, WindowEventKind::Other}) {
    on_close_requested(app.handle, "main", kind);
  }
  // A finished task would mean that one of the five kinds had aborted it; its handle must also
  // still be in the slot.
  EXPECT_FALSE(task.finished());
  EXPECT_TRUE(app.states.get<SyncPollerState>().take_poller_task());
}

TEST(CloseListener, ACloseWithNothingRunningChangesNothing) {
  fake::FakeApp app;
  on_close_requested(app.handle, "main", WindowEventKind::CloseRequested);
  EXPECT_FALSE(app.states.get<SyncPollerState>().take_poller_task());
}

TEST(Shutdown, StopsThePairingServerAndEveryTask) {
  fake::FakeApp app;
  int stops = 0;
  (void)app.states.get<PairingState>().replace_server_stop(StopSender([&] { ++stops; }));
  const auto stray = start_background_task(app.runtime);  // a task no state refers to
  shut_down_background_work(app.handle);
  EXPECT_EQ(stops, 1);
  // No join is needed first, because shutdown itself joins the workers.
  EXPECT_TRUE(stray.finished());
  EXPECT_TRUE(app.runtime.spawn([](const CancelToken&) {}).finished());  // nothing runs after shutdown
}

}  // namespace
}  // namespace velmora
