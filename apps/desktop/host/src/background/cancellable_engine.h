#pragma once
// The engine one pass or bucket clean-up of the host runs on, built afresh for each: a store made from the bucket
// settings whose requests and retry waits stop as soon as the task's or command's cancel token is cancelled, the
// vault folder, no sync scope, and a copy of the master key that zeroes itself when the engine goes. Lives on the
// stack of the task that uses it; not copyable or movable.

#include <functional>
#include <string>

#include "background/sync_inputs.h"
#include "runtime/cancel_bridge.h"
#include "runtime/cancel_token.h"
#include "sync/sync_engine.h"

namespace velmora {

class CancellableEngine {
 public:
  // `token` may be null (nothing cancels the work). `on_lock_wait`, when given, is told when a pass waits for
  // another process's pass on the vault and when it goes on (`SyncEngine::on_lock_wait`).
  CancellableEngine(const CancelToken* token, const std::string& vault_path, const SyncInputs& inputs,
                    std::function<void(bool waiting)> on_lock_wait = {});
  CancellableEngine(const CancellableEngine&) = delete;
  CancellableEngine& operator=(const CancellableEngine&) = delete;

  const vault_sync::SyncEngine& engine() const { return engine_; }

 private:
  vault_sync::CancelSignal cancel_;
  CancelBridge bridge_;
  vault_sync::SyncEngine engine_;
};

}  // namespace velmora
