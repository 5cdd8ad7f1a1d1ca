/*
 * Ties a callback on the task's token to the bridge's lifetime: construction registers it,
 * destruction removes it.
 */
#include "runtime/cancel_bridge.h"

namespace velmora {

CancelBridge::CancelBridge(const CancelToken* token, vault_sync::CancelSignal signal) : token_(token) {
  if (token_ != nullptr) hook_ = token_->on_cancel([signal = std::move(signal)] { signal.cancel(); });
}

CancelBridge::~CancelBridge() {
  // A token already cancelled at construction gave hook 0, which no stored callback has, so
  // nothing is erased.
  if (token_ != nullptr) token_->remove_on_cancel(hook_);
}

}  // namespace velmora
