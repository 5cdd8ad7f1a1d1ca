/*
 * Queues closures under a mutex and runs them in posting order on whichever thread drains the
 * queue.
 */
#include "platform/fake/manual_main_thread.h"

namespace velmora::fake {

void ManualMainThread::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(work));
}

int ManualMainThread::run_pending() {
  int ran = 0;
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return ran;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs without the lock, so the work can itself call post().
    work();
    ++ran;
  }
}

}  // namespace velmora::fake
