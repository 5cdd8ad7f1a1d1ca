#pragma once
// The managed states the commands and background tasks share. Created once at start-up, before any window can
// call a command, and alive until the process ends; everyone reaches them by reference through ManagedStates.
//
// Every field has its own lock. Apart from the sync lock, which a pass holds for its whole run, each lock is held
// only to take, put or copy one value, and no code holds two of these field locks at once. Besides them, the
// poller and the file watcher each have a start/stop lock: a start or stop of that kind holds it from its first
// step to its last (taking the field locks one at a time inside), so starts and stops of one kind never interleave
// and a stop that comes after a start always finds that start's task. And each kind has a task slot that its task
// holds while it runs, so a new task begins only once the one it replaces has ended. All members are thread-safe.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "crypto/secret_bytes.h"
#include "files/kept_listings.h"
#include "runtime/notification.h"
#include "runtime/sync_lock.h"
#include "runtime/task_runtime.h"
#include "store/cancel_signal.h"

namespace velmora {

// The sync library's 32-byte key: it overwrites itself with zeros when destroyed, assigned over, moved from or
// cleared, so neither the held key nor a copy handed out lingers in memory after use.
using MasterKey = vault_sync::MasterKey;

class SyncKeyState {
 public:
  SyncLock sync_lock;

  // Puts `key` in place of the current key, which is overwritten with zeros first.
  void set_master_key(const MasterKey& key);
  // Zeroes and removes the key; harmless when none is held.
  void clear_master_key();
  // A copy of the key, or nothing while sync is locked. The copy zeroes itself when it goes.
  std::optional<MasterKey> copy_master_key() const;
  bool has_master_key() const;

  // The stop of the bucket listing of the clean-up (garbage collection, cloud reset) that holds the sync lock,
  // while one runs. A close request and every stop of background sync cancel it, so that a store whose listing
  // never ends cannot keep the lock from every other sync command until the program exits.
  void set_listing_stop(vault_sync::CancelSignal stop);
  void clear_listing_stop();
  // Cancels the stop set, if any; harmless when none is.
  void stop_listing() const;

 private:
  mutable std::mutex key_mutex_;
  std::optional<MasterKey> master_key_;
  mutable std::mutex listing_mutex_;
  std::optional<vault_sync::CancelSignal> listing_stop_;
};

class SyncPollerState {
 public:
  // Held by start_sync_poller and stop_sync_poller for their whole run.
  [[nodiscard]] std::unique_lock<std::mutex> lock_start_stop() { return std::unique_lock(start_stop_mutex_); }
  // Held by the running poller task for its whole life, granted in start order.
  SyncLock task_slot;

  // Stores the handle of a newly started poller (replacing, without aborting, a previous one: stop that first).
  void put_poller_task(TaskHandle handle);
  // Takes the poller's handle out, leaving the slot empty.
  std::optional<TaskHandle> take_poller_task();

  void set_wake_signal(std::shared_ptr<Notification> signal);
  void clear_wake_signal();
  std::shared_ptr<Notification> wake_signal() const;

  // Whether the last pass a background task reported (poller or debounce task) failed. While it did, every cycle
  // of the poller runs a pass, so that the first one to succeed is reported even when nothing changed.
  void set_last_pass_failed(bool failed) { last_pass_failed_.store(failed); }
  bool last_pass_failed() const { return last_pass_failed_.load(); }

 private:
  std::atomic<bool> last_pass_failed_{false};
  std::mutex start_stop_mutex_;
  mutable std::mutex task_mutex_;
  std::optional<TaskHandle> poller_task_;
  mutable std::mutex wake_mutex_;
  std::shared_ptr<Notification> wake_signal_;
};

class FileWatcherState {
 public:
  // Held by start_file_watcher and stop_file_watcher for their whole run.
  [[nodiscard]] std::unique_lock<std::mutex> lock_start_stop() { return std::unique_lock(start_stop_mutex_); }
  // Held by the running debounce task for its whole life, granted in start order.
  SyncLock task_slot;

  // The debounce task owns the file watcher: aborting the task ends the watching.
  void put_watcher_task(TaskHandle handle);
  std::optional<TaskHandle> take_watcher_task();

 private:
  std::mutex start_stop_mutex_;
  mutable std::mutex mutex_;
  std::optional<TaskHandle> watcher_task_;
};

// Stops a pairing server once: when fired, and equally when dropped (destroyed or assigned over) without having
// been fired. The stop runs on the caller's thread and must not wait for the server. Move-only; a moved-from
// sender stops nothing.
class StopSender {
 public:
  explicit StopSender(std::function<void()> stop) : stop_(std::move(stop)) {}
  StopSender(StopSender&& other) noexcept : stop_(std::exchange(other.stop_, nullptr)) {}
  StopSender& operator=(StopSender&& other) noexcept;
  ~StopSender() { std::move(*this).fire(); }
  void fire() &&;

 private:
  std::function<void()> stop_;
};

class PairingState {
 public:
  void set_pairing_token(std::string token);
  void clear_pairing_token();
  // Clears the code only while it is `token` (a newer offer's code stays).
  void clear_pairing_token_if(const std::string& token);
  std::optional<std::string> pairing_token() const;

  // Stores the stop sender of a new offer's server; returns the previous one (which stops its server when the
  // caller fires or drops it).
  std::optional<StopSender> replace_server_stop(StopSender stop);
  std::optional<StopSender> take_server_stop();

 private:
  mutable std::mutex token_mutex_;
  std::optional<std::string> pairing_token_;
  mutable std::mutex stop_mutex_;
  std::optional<StopSender> server_stop_;
};

// The state registry: each state once, looked up by type.
class ManagedStates {
 public:
  template <class State>
  State& get();

 private:
  SyncKeyState sync_key_;
  SyncPollerState sync_poller_;
  FileWatcherState file_watcher_;
  PairingState pairing_;
  // The folder listings last sent to the pages, so the next listing of a folder can be sent as its differences.
  files::KeptListings kept_listings_;
};

template <>
inline SyncKeyState& ManagedStates::get<SyncKeyState>() { return sync_key_; }
template <>
inline SyncPollerState& ManagedStates::get<SyncPollerState>() { return sync_poller_; }
template <>
inline FileWatcherState& ManagedStates::get<FileWatcherState>() { return file_watcher_; }
template <>
inline PairingState& ManagedStates::get<PairingState>() { return pairing_; }
template <>
inline files::KeptListings& ManagedStates::get<files::KeptListings>() { return kept_listings_; }

}  // namespace velmora
