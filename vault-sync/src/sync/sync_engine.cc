#include "sync/sync_engine.h"

#include <set>
#include <unordered_map>

#include "scan/local_scan.h"
#include "manifest/shard_index.h"
#include "state/state_files.h"
#include "state/local_changes.h"
#include "paths/vault_paths.h"
#include "sync/commit.h"
#include "sync/conflicts.h"
#include "sync/device_files.h"
#include "sync/diff.h"
#include "sync/local_work.h"
#include "sync/pass_state.h"
#include "sync/transfers.h"

namespace vault_sync {

void PassState::mark(const std::string& path) { changed_shards.insert(manifest_shard_index(path)); }

Result<void> PassState::stage_write(const std::string& vault_path, std::vector<std::uint8_t> bytes) {
  auto spooled = spool.put(bytes);
  if (!spooled) return std::move(spooled).error();
  if (spooled->has_value()) {
    staged_writes.push_back(StagedWrite{absolute(vault_path), {}, **spooled});
  } else {
    staged_writes.push_back(StagedWrite{absolute(vault_path), std::move(bytes), {}});
  }
  return {};
}

namespace {

constexpr int kMaxPassRuns = 5;

std::string no_shards_message(std::size_t base_entries) {
  return "Remote bucket has no manifest shards but local sync state records " + std::to_string(base_entries) +
         " files. This would delete all local vault files. If you are setting up a new bucket, reconfigure sync "
         "in Settings to reset sync state.";
}

// Between its phases a pass looks at its store's cancel signal: once its task is stopping, no further phase starts
// (a request under way ends on its own within about a second).
Result<void> not_cancelled(const SyncEngine& engine) {
  if (engine.store.cancel_signal().cancelled()) return SyncError::store(kPassCancelledText);
  return {};
}

Manifest scoped(Manifest manifest, const std::optional<std::vector<std::string>>& scope) {
  if (scope) retain_listed_paths(manifest, *scope);
  return manifest;
}

}  // namespace

Result<SyncResult> run_sync_pass(const SyncEngine& engine) {
  const auto& vault = engine.vault;
  auto device_id = load_or_create_device_id(vault);
  if (!device_id) return std::move(device_id).error();
  auto sync_state = load_sync_state(vault);
  if (!sync_state) return std::move(sync_state).error();
  sync_state->device_id = *device_id;

  auto queue = load_session_queue(vault);
  if (!queue) return std::move(queue).error();
  auto applied = apply_session_queue(*queue, vault);
  if (!applied) return std::move(applied).error();
  if (!applied->empty())
    if (auto saved = save_session_queue(*queue, vault); !saved) return std::move(saved).error();

  auto journal = load_change_journal(vault);
  if (!journal) return std::move(journal).error();
  for (const auto& path : *applied) journal->changed.insert(slash_form(std::string_view(path)));

  auto opening_etags = head_manifest_shards(engine.store);
  if (!opening_etags) return std::move(opening_etags).error();

  auto hash_cache = load_hash_cache(vault);
  if (!hash_cache) return std::move(hash_cache).error();
  auto scanned = scan_local_files(vault, *hash_cache);
  if (!scanned) return std::move(scanned).error();
  std::vector<LocalFileEntry> local_files = std::move(*scanned);
  if (engine.sync_scope) local_files = keep_listed_entries(std::move(local_files), *engine.sync_scope);

  const Manifest& base_full = sync_state->last_synced_manifest;
  const Manifest base = scoped(base_full, engine.sync_scope);
  bool local_changed = !hash_cache->touched.empty() || !applied->empty();
  for (const auto& path : hash_cache->touched) journal->changed.insert(path);
  for (auto& path : unsynced_local_paths(local_files, base)) {
    journal->changed.insert(std::move(path));
    local_changed = true;
  }
  clear_touched_paths(*hash_cache);
  // The cache and the journal are saved together: a file that this scan hashed stays journalled even when the pass
  // fails later, so no later pass can overlook it.
  if (auto saved = save_hash_cache(*hash_cache, vault); !saved) return std::move(saved).error();
  if (auto saved = save_change_journal(*journal, vault); !saved) return std::move(saved).error();
  if (auto going = not_cancelled(engine); !going) return std::move(going).error();

  auto loaded = load_manifest(engine.store, engine.master_key);
  if (!loaded) return std::move(loaded).error();
  if (!loaded->has_value() && !base_full.files.empty())
    return SyncError::manifest(no_shards_message(base_full.files.size()));
  const Manifest remote_full = loaded->has_value() ? std::move(**loaded) : Manifest{};
  const Manifest remote = scoped(remote_full, engine.sync_scope);

  const Manifest base_view = without_private_files(base);
  if (!local_changed && !base_path_missing_locally(base_view, local_files) && remote_full == base_full) {
    sync_state->last_sync_time = UtcTime::now();
    // The etags read before the shards were: what this pass has seen, never newer than it.
    sync_state->shard_etags = std::move(*opening_etags);
    if (auto saved = save_sync_state(vault, *sync_state); !saved) return std::move(saved).error();
    journal->changed.clear();
    if (auto saved = save_change_journal(*journal, vault); !saved) return std::move(saved).error();
    return SyncResult{};
  }

  const SyncPlan plan = plan_sync(local_files, base_view, without_private_files(remote), journal->changed);
  PassState state(engine, *device_id, base_full, std::move(*opening_etags), remote_full);
  state.pending_merges = load_pending_merges(vault);
  if (auto going = not_cancelled(engine); !going) return std::move(going).error();
  if (auto done = run_transfers(state, plan); !done) return std::move(done).error();
  if (auto going = not_cancelled(engine); !going) return std::move(going).error();
  if (auto done = settle_conflicts(state, plan.conflict_entries); !done) return std::move(done).error();
  if (auto going = not_cancelled(engine); !going) return std::move(going).error();
  if (auto done = commit_pass(state, *hash_cache, *sync_state, *journal); !done) return std::move(done).error();
  return std::move(state.result);
}

Result<SyncResult> sync_with_retry(const SyncEngine& engine) {
  for (int run = 1;; ++run) {
    auto result = run_sync_pass(engine);
    if (result || result.error().kind() != SyncError::ConcurrentModification || run == kMaxPassRuns)
      return result;
  }
}

}  // namespace vault_sync
