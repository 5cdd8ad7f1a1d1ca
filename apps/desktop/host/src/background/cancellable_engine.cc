/*
 * Builds an engine whose store shares one cancel signal with a bridge from the caller's token.
 */
#include "background/cancellable_engine.h"

namespace velmora {
namespace {

vault_sync::R2Store store_for(const vault_sync::SyncConfig& config, const vault_sync::CancelSignal& cancel) {
  vault_sync::StoreOptions options;
  options.cancel = cancel;
  return vault_sync::R2Store(config.account_id, config.bucket, config.access_key_id, config.secret_key, options);
}

}  // namespace

// The class declares the signal before the bridge and the engine, so it exists when both are built
// from it and is destroyed after them.
CancellableEngine::CancellableEngine(const CancelToken* token, const std::string& vault_path,
                                     const SyncInputs& inputs, std::function<void(bool waiting)> on_lock_wait)
    : bridge_(token, cancel_),
      engine_{store_for(inputs.config, cancel_), std::filesystem::path(vault_path), std::nullopt, inputs.key,
              vault_sync::kSpoolReserveBytes, std::move(on_lock_wait)} {}

}  // namespace velmora
