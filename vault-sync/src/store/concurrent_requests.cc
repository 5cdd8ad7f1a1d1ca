/*
 * Hands out piece numbers from a shared counter to worker threads and keeps the failure with the
 * lowest number.
 */
#include "store/concurrent_requests.h"

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vault_sync {

Result<void> run_concurrently(std::size_t count, std::size_t width,
                              const std::function<Result<void>(std::size_t)>& piece) {
  std::mutex mutex;
  std::size_t next = 0;
  bool stopped = false;
  std::optional<std::size_t> failed_at;
  std::optional<SyncError> failure;

  const auto work = [&] {
    for (;;) {
      std::size_t index = 0;
      {
        std::lock_guard lock(mutex);
        // Checked under the same lock that advances `next`, so each index goes out once; a `count`
        // of 0 ends here.
        if (stopped || next == count) return;
        index = next++;
      }
      auto done = piece(index);
      if (done) continue;
      std::lock_guard lock(mutex);
      stopped = true;
      // If piece 5 fails and then piece 3, the failure of 3 replaces it.
      if (!failed_at || index < *failed_at) {
        failed_at = index;
        failure = std::move(done).error();
      }
    }
  };

  const std::size_t threads = std::min(width, count);
  if (threads <= 1) {
    work();
  } else {
    // Leaving this block joins the threads, so `failure` can be read below without the lock.
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) workers.emplace_back(work);
  }
  if (failure) return std::move(*failure);
  return {};
}

}  // namespace vault_sync
