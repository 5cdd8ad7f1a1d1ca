#pragma once
// A FileWatcher for host tests: nothing is watched for real; the test delivers reports to the running watches
// itself, can make the next watch fail with a text, and can hold the next watch() call until it lets it go (to
// force a start into a race in a chosen order). Thread-safe.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/file_watcher.h"

namespace velmora::fake {

class ScriptedFileWatcher : public platform::FileWatcher {
 public:
  vault_sync::Result<std::unique_ptr<platform::FileWatch>, std::string> watch(const std::filesystem::path& root,
                                                                             platform::WatchCallback on_report) override;

  // Calls every running watch's callback with `report`, on the calling thread. Returns how many were called.
  int deliver(const platform::WatchReport& report);
  // A change event for these paths.
  int deliver_paths(std::vector<std::filesystem::path> paths);
  // How many watches run now, and the root of the newest.
  int running() const;
  std::optional<std::filesystem::path> last_root() const;

  // The next watch() fails with `text`.
  void fail_next(std::string text);
  // The next watch() waits, once it has begun, until release(); wait_until_held() returns once it is waiting.
  void hold_next();
  bool wait_until_held(std::chrono::milliseconds limit = std::chrono::seconds(10));
  void release();

 private:
  friend class ScriptedWatch;
  void remove(std::uint64_t id);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // Serialises deliveries with the end of a watch, so no callback runs after its watch is gone.
  std::mutex delivering_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, platform::WatchCallback> callbacks_;
  std::optional<std::filesystem::path> last_root_;
  std::optional<std::string> failure_;
  bool hold_armed_ = false;
  bool holding_ = false;
  bool released_ = false;
};

}  // namespace velmora::fake
