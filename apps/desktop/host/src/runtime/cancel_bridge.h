#pragma once
// Carries a task's cancellation over to the sync library: while a bridge lives, cancelling the task's token
// cancels the store's cancel signal (at once, when the token already is), so the store's running request, its
// later requests and its retry waits all stop. Not copyable or movable.

#include <cstdint>

#include "runtime/cancel_token.h"
#include "store/cancel_signal.h"

namespace velmora {

class CancelBridge {
 public:
  // `token` may be null (a command that nothing cancels): the bridge then does nothing.
  CancelBridge(const CancelToken* token, vault_sync::CancelSignal signal);
  ~CancelBridge();
  CancelBridge(const CancelBridge&) = delete;
  CancelBridge& operator=(const CancelBridge&) = delete;

 private:
  const CancelToken* token_;
  std::uint64_t hook_ = 0;
};

}  // namespace velmora
