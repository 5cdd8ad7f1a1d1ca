/*
 * Stores, copies and hands over the shared values, each under its own field lock. Task handles and
 * stop senders are taken by swapping with an empty optional, so of two racing callers only one
 * gets the value. Keys, pairing codes and wake signals are read as copies, which stay usable after
 * the field is cleared. The listing stop and a replaced server stop are acted on only after their
 * lock is released.
 */
#include "runtime/managed_states.h"

namespace velmora {

void SyncKeyState::set_master_key(const MasterKey& key) {
  std::lock_guard lock(key_mutex_);
  master_key_ = key;  // assigning over the held key zeroes it first
}

void SyncKeyState::clear_master_key() {
  std::lock_guard lock(key_mutex_);
  master_key_.reset();  // the key zeroes itself as it goes
}

std::optional<MasterKey> SyncKeyState::copy_master_key() const {
  std::lock_guard lock(key_mutex_);
  return master_key_;
}

bool SyncKeyState::has_master_key() const {
  std::lock_guard lock(key_mutex_);
  return master_key_.has_value();
}

void SyncKeyState::set_listing_stop(vault_sync::CancelSignal stop) {
  std::lock_guard lock(listing_mutex_);
  listing_stop_ = std::move(stop);
}

void SyncKeyState::clear_listing_stop() {
  std::lock_guard lock(listing_mutex_);
  listing_stop_.reset();
}

void SyncKeyState::stop_listing() const {
  std::optional<vault_sync::CancelSignal> stop;
  {
    std::lock_guard lock(listing_mutex_);
    stop = listing_stop_;
  }
  // Cancelled on a copy with the lock released, so that whatever the cancel sets off can call
  // clear_listing_stop without deadlocking.
  if (stop) stop->cancel();
}

void SyncPollerState::put_poller_task(TaskHandle handle) {
  std::lock_guard lock(task_mutex_);
  poller_task_ = std::move(handle);
}

std::optional<TaskHandle> SyncPollerState::take_poller_task() {
  std::lock_guard lock(task_mutex_);
  std::optional<TaskHandle> handle;
  // A swap empties the slot; moving out of the optional would leave it engaged with a moved-from
  // handle.
  handle.swap(poller_task_);
  return handle;
}

void SyncPollerState::set_wake_signal(std::shared_ptr<Notification> signal) {
  std::lock_guard lock(wake_mutex_);
  wake_signal_ = std::move(signal);
}

void SyncPollerState::clear_wake_signal() {
  std::lock_guard lock(wake_mutex_);
  wake_signal_.reset();
}

std::shared_ptr<Notification> SyncPollerState::wake_signal() const {
  std::lock_guard lock(wake_mutex_);
  // The caller shares ownership, so the signal outlives a clear_wake_signal that comes while it is
  // in use.
  return wake_signal_;
}

void FileWatcherState::put_watcher_task(TaskHandle handle) {
  std::lock_guard lock(mutex_);
  watcher_task_ = std::move(handle);
}

std::optional<TaskHandle> FileWatcherState::take_watcher_task() {
  std::lock_guard lock(mutex_);
  std::optional<TaskHandle> handle;
  handle.swap(watcher_task_);
  return handle;
}

StopSender& StopSender::operator=(StopSender&& other) noexcept {
  if (this != &other) {
    // The sender being overwritten still owes its stop, which runs before the other's is taken
    // over.
    std::move(*this).fire();
    stop_ = std::exchange(other.stop_, nullptr);
  }
  return *this;
}

void StopSender::fire() && {
  // The stop leaves the member before it runs, so a second fire or the destructor finds nothing to
  // run. The member is set to null explicitly because a moved-from std::function has an
  // unspecified value.
  auto stop = std::move(stop_);
  stop_ = nullptr;
  if (stop) stop();
}

void PairingState::set_pairing_token(std::string token) {
  std::lock_guard lock(token_mutex_);
  pairing_token_ = std::move(token);
}

void PairingState::clear_pairing_token() {
  std::lock_guard lock(token_mutex_);
  pairing_token_.reset();
}

void PairingState::clear_pairing_token_if(const std::string& token) {
  std::lock_guard lock(token_mutex_);
  // Comparing and clearing under one lock leaves no gap for a newer code to slip in. If "B" has
  // replaced "A", a late clear for "A" changes nothing; an empty field never equals a token.
  if (pairing_token_ == token) pairing_token_.reset();
}

std::optional<std::string> PairingState::pairing_token() const {
  std::lock_guard lock(token_mutex_);
  return pairing_token_;
}

std::optional<StopSender> PairingState::replace_server_stop(StopSender stop) {
  std::lock_guard lock(stop_mutex_);
  std::optional<StopSender> previous;
  // The old sender is moved aside before the new one is stored. Assigning over it would fire its
  // stop under this lock; returned instead, it fires in the caller's hands.
  previous.swap(server_stop_);
  server_stop_.emplace(std::move(stop));
  return previous;
}

std::optional<StopSender> PairingState::take_server_stop() {
  std::lock_guard lock(stop_mutex_);
  std::optional<StopSender> stop;
  stop.swap(server_stop_);
  return stop;
}

}  // namespace velmora
