#pragma once
// The host's asynchronous runtime: a pool of worker threads that runs task commands and background tasks (the
// sync poller, the file watcher's debounce task, the pairing server). A task is a function that receives its
// cancel token; it runs to its end unless aborted, and an aborted task stops at its next wait.
//
// The pool grows when every worker is busy (long-lived background tasks each keep one), up to `max_workers`;
// beyond that, tasks queue. Thread-safe. Tasks must not call GTK or WebKit: hand results back through the shell's
// main-thread hop (Responder sinks and EventSink do that already). A task that waits for the main thread (a
// dialog, say) must also stop waiting when its token is cancelled: at exit the event loop has already ended when
// shutdown() cancels and joins the tasks.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/cancel_token.h"

namespace velmora {

// Refers to one spawned task. Copies refer to the same task. Dropping a handle does not stop the task.
class TaskHandle {
 public:
  TaskHandle() = default;
  // Asks the task to stop (cancels its token); does not wait. Harmless on a finished or empty handle.
  void abort() const;
  bool finished() const;
  // Blocks until the task has ended (tests and shutdown; never from the main thread while a task waits for it).
  void join() const;

  // Shared between the handle copies and the worker running the task; not for callers.
  struct State {
    CancelToken token;
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
  };

 private:
  friend class TaskRuntime;
  explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

class TaskRuntime {
 public:
  using Task = std::function<void(const CancelToken&)>;

  explicit TaskRuntime(std::size_t max_workers = 32);
  ~TaskRuntime();  // shutdown()
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Queues `task`. After shutdown the task is dropped at once (its handle reads finished).
  TaskHandle spawn(Task task);

  // Cancels every running and queued task, drops the queued ones and joins the workers. Idempotent.
  // Must not be called from a worker thread.
  void shutdown();

 private:
  struct Job {
    Task task;
    std::shared_ptr<TaskHandle::State> state;
  };
  void worker_loop();

  const std::size_t max_workers_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::deque<Job> queue_;
  std::vector<std::thread> workers_;
  std::vector<std::shared_ptr<TaskHandle::State>> running_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace velmora
