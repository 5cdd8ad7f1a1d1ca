#pragma once
// Keeps exchanging two entries of a folder in one step each (renameat2 with RENAME_EXCHANGE), as fast as the
// system allows, on a thread of its own until the object goes: tests race a folder or a file of the vault against
// a link to one outside it. Header-only, so that no test helper ends up in the program.

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <string>
#include <thread>

namespace velmora::files {

class ExchangeLoop {
 public:
  ExchangeLoop(std::string a, std::string b)
      : a_(std::move(a)), b_(std::move(b)), thread_([this] {
          while (!done_.load()) {
            if (::renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE) == 0) ++swaps_;
          }
        }) {}
  ~ExchangeLoop() { stop(); }
  ExchangeLoop(const ExchangeLoop&) = delete;
  ExchangeLoop& operator=(const ExchangeLoop&) = delete;

  // Ends the exchanges; the two entries are then as the last one left them.
  void stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int swaps() const { return swaps_.load(); }

 private:
  const std::string a_, b_;
  std::atomic<bool> done_{false};
  std::atomic<int> swaps_{0};
  std::thread thread_;
};

}  // namespace velmora::files
