/*
 * Runs spawned tasks on worker threads that are started on demand. A job moves from queue_ to
 * running_ under mutex_, runs without that lock, and then has its shared state marked done, which
 * is what TaskHandle waits on. Shutdown cancels through the same states and joins the workers.
 */
#include "runtime/task_runtime.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace velmora {
namespace {

void mark_done(TaskHandle::State& state) {
  {
    std::lock_guard lock(state.mutex);
    state.done = true;
  }
  state.done_changed.notify_all();
}

}  // namespace

void TaskHandle::abort() const {
  if (state_) state_->token.cancel();
}

bool TaskHandle::finished() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return state_->done;
}

void TaskHandle::join() const {
  if (!state_) return;
  std::unique_lock lock(state_->mutex);
  state_->done_changed.wait(lock, [&] { return state_->done; });
}

TaskRuntime::TaskRuntime(std::size_t max_workers) : max_workers_(std::max<std::size_t>(1, max_workers)) {}

TaskRuntime::~TaskRuntime() { shutdown(); }

TaskHandle TaskRuntime::spawn(Task task) {
  auto state = std::make_shared<TaskHandle::State>();
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      state->token.cancel();
      state->done = true;
      return TaskHandle(state);
    }
    queue_.push_back(Job{std::move(task), state});
    // Compares idle workers with queued jobs rather than with zero, because an idle worker may
    // already be due to take an earlier job: with one idle and two queued, 1 < 2 starts another.
    if (idle_ < queue_.size() && workers_.size() < max_workers_) {
      workers_.emplace_back([this] { worker_loop(); });
    }
  }
  work_ready_.notify_one();
  return TaskHandle(state);
}

void TaskRuntime::worker_loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      --idle_;
      // Leaves without looking at the queue, since shutdown has already taken the queued jobs.
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      // Listed under the same lock as the removal from the queue, so shutdown finds the job in one
      // place or the other and can cancel it.
      running_.push_back(job.state);
    }
    try {
      job.task(job.state->token);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[runtime] task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "[runtime] task failed\n");
    }
    job.task = nullptr;  // release what the task captured before reporting it finished
    {
      std::lock_guard lock(mutex_);
      running_.erase(std::find(running_.begin(), running_.end(), job.state));
    }
    mark_done(*job.state);
  }
}

void TaskRuntime::shutdown() {
  std::deque<Job> dropped;
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && workers_.empty()) return;
    stopping_ = true;
    dropped.swap(queue_);
    for (const auto& state : running_) state->token.cancel();
    // Taken out so the joins below run without mutex_, which a worker needs to take its job off
    // running_ and to exit.
    workers.swap(workers_);
  }
  work_ready_.notify_all();
  for (auto& job : dropped) {
    job.state->token.cancel();
    mark_done(*job.state);
  }
  dropped.clear();
  for (auto& worker : workers) worker.join();
}

}  // namespace velmora
