/*
 * Keeps the callbacks of running watches in a map by id and calls them when a test delivers a
 * report. The watch object handed out removes its callback when destroyed, so it must not outlive
 * the watcher. One mutex guards the state and a second spans a whole delivery; where both are
 * needed, delivering_ is taken first.
 */
#include "platform/fake/scripted_file_watcher.h"

namespace velmora::fake {

class ScriptedWatch : public platform::FileWatch {
 public:
  ScriptedWatch(ScriptedFileWatcher& owner, std::uint64_t id) : owner_(owner), id_(id) {}
  ~ScriptedWatch() override { owner_.remove(id_); }

 private:
  ScriptedFileWatcher& owner_;
  std::uint64_t id_;
};

vault_sync::Result<std::unique_ptr<platform::FileWatch>, std::string> ScriptedFileWatcher::watch(
    const std::filesystem::path& root, platform::WatchCallback on_report) {
  std::unique_lock lock(mutex_);
  if (hold_armed_) {
    // Disarmed at once, so one hold_next() holds one call.
    hold_armed_ = false;
    holding_ = true;
    changed_.notify_all();
    // The wait gives up mutex_, so other methods can run meanwhile. A failure set with fail_next()
    // during the hold still hits this call.
    changed_.wait(lock, [this] { return released_; });
    holding_ = false;
  }
  if (failure_) {
    std::string text = std::move(*failure_);
    failure_.reset();
    return text;
  }
  const std::uint64_t id = next_id_++;
  callbacks_.emplace(id, std::move(on_report));
  last_root_ = root;
  return std::unique_ptr<platform::FileWatch>(std::make_unique<ScriptedWatch>(*this, id));
}

void ScriptedFileWatcher::remove(std::uint64_t id) {
  // Waits for a delivery in progress to end. A callback must therefore not destroy a watch on the
  // delivering thread, since this mutex isn't recursive.
  std::lock_guard delivering(delivering_);
  std::lock_guard lock(mutex_);
  callbacks_.erase(id);
}

int ScriptedFileWatcher::deliver(const platform::WatchReport& report) {
  std::lock_guard delivering(delivering_);
  std::vector<platform::WatchCallback> callbacks;
  {
    std::lock_guard lock(mutex_);
    // Copied so that callbacks run without mutex_ and can call running() or start a watch; a watch
    // started then misses this report.
    for (const auto& [id, callback] : callbacks_) callbacks.push_back(callback);
  }
  for (const auto& callback : callbacks) callback(report);
  return static_cast<int>(callbacks.size());
}

int ScriptedFileWatcher::deliver_paths(std::vector<std::filesystem::path> paths) {
  return deliver(platform::WatchEvent{std::move(paths), false});
}

int ScriptedFileWatcher::running() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(callbacks_.size());
}

std::optional<std::filesystem::path> ScriptedFileWatcher::last_root() const {
  std::lock_guard lock(mutex_);
  return last_root_;
}

void ScriptedFileWatcher::fail_next(std::string text) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(text);
}

void ScriptedFileWatcher::hold_next() {
  std::lock_guard lock(mutex_);
  hold_armed_ = true;
  // Clears an earlier release(), which would otherwise let the held call through at once.
  released_ = false;
}

bool ScriptedFileWatcher::wait_until_held(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return holding_; });
}

void ScriptedFileWatcher::release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

}  // namespace velmora::fake
