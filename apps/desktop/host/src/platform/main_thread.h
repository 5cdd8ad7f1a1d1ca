#pragma once
// Runs work on the shell's main thread, where window and web-view calls (and synchronous commands) belong.

#include <functional>

namespace velmora::platform {

class MainThread {
 public:
  virtual ~MainThread() = default;
  // Queues `work` to run on the main thread between window events, in the order posted. Thread-safe. Work posted
  // after the event loop has ended never runs.
  virtual void post(std::function<void()> work) = 0;
};

}  // namespace velmora::platform
