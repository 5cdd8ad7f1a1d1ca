#pragma once
// A MainThread for tests: posted work waits in a queue until the test runs it with run_pending(). Thread-safe.

#include <deque>
#include <functional>
#include <mutex>

#include "platform/main_thread.h"

namespace velmora::fake {

class ManualMainThread : public platform::MainThread {
 public:
  void post(std::function<void()> work) override;
  // Runs everything posted so far (and whatever that posts), on the calling thread. Returns how many ran.
  int run_pending();

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace velmora::fake
