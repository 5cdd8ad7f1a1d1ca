#include "sync/sync_engine.h"

#include <cstdio>
#include <set>
#include <unordered_map>

#include "crypto/blob.h"
#include "scan/local_scan.h"
#include "manifest/shard_index.h"
#include "state/state_files.h"
#include "state/local_changes.h"
#include "paths/vault_paths.h"
#include "sync/commit.h"
#include "sync/conflicts.h"
#include "sync/device_files.h"
#include "sync/diff.h"
#include "sync/pass_state.h"
#include "sync/transfers.h"
#include "sync/unsafe_path.h"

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

Result<void> PassState::stage_sealed_write(const std::string& vault_path, std::span<const std::uint8_t> sealed) {
  auto spooled = spool.put_from(
      [&](const ByteSink& sink) { return decrypt_blob_into(engine.master_key, sealed, sink); });
  if (!spooled) return std::move(spooled).error();
  if (spooled->has_value()) {
    staged_writes.push_back(StagedWrite{absolute(vault_path), {}, **spooled});
    return {};
  }
  auto plaintext = open_in_memory(vault_path, sealed);
  if (!plaintext) return std::move(plaintext).error();
  staged_writes.push_back(StagedWrite{absolute(vault_path), std::move(*plaintext), {}});
  return {};
}

Result<std::vector<std::uint8_t>> PassState::open_in_memory(const std::string& vault_path,
                                                            std::span<const std::uint8_t> sealed) const {
  return decrypt_blob_at_most(engine.master_key, sealed, kMaxContentInMemoryBytes,
                              SyncError::crypto("content of " + vault_path + " opens to more than 64 MiB"));
}

Result<bool> PassState::hold_if_linked(const std::string& vault_path) {
  if (!writer) {
    auto opened = VaultWriter::open(engine.vault);
    if (!opened) return std::move(opened).error();
    writer.emplace(std::move(*opened));
  }
  auto linked = writer->runs_through_link(vault_path);
  if (!linked || !*linked) return linked;
  held.hold(vault_path);
  std::fprintf(stderr, "[sync] not applying a remote change through a symbolic link: %s\n", vault_path.c_str());
  return true;
}

namespace {

constexpr int kMaxPassRuns = 5;

std::string no_shards_message(std::size_t base_entries) {
  return "Remote bucket has no manifest shards but local sync state records " + std::to_string(base_entries) +
         " files. This would delete all local vault files. If you are setting up a new bucket, reconfigure sync "
         "in Settings to reset sync state.";
}

// The manifest as the planner sees it: without entries naming this device's private files.
Manifest without_private_files(const Manifest& manifest) {
  Manifest kept;
  for (const auto& [key, entry] : manifest.files)
    if (!is_device_private_path(slash_form(std::string_view(entry.path)))) kept.files.emplace(key, entry);
  return kept;
}

// A remote path is used only in its canonical spelling: an entry in any other (a second spelling of a private
// file, a way out of the vault) makes the whole manifest unusable, before anything is written anywhere. The
// smallest such path is named, so the error is the same on every run.
Result<void> check_remote_paths(const Manifest& remote) {
  const std::string* unsafe = nullptr;
  for (const auto& [_, entry] : remote.files)
    if (!is_safe_relative_path(entry.path) && (unsafe == nullptr || entry.path < *unsafe)) unsafe = &entry.path;
  if (unsafe != nullptr) return unsafe_remote_path(*unsafe);
  return {};
}

// Files and folders the scan could not read keep their last synced state: one line each on standard error.
HeldPaths held_unreadable(const std::vector<UnreadablePath>& unreadable) {
  HeldPaths held;
  for (const UnreadablePath& item : unreadable) {
    std::fprintf(stderr, "[scan] keeping the last synced state of what cannot be read: %s (%s)\n", item.path.c_str(),
                 item.reason.c_str());
    held.hold(item.path);
  }
  return held;
}

Manifest scoped(Manifest manifest, const std::optional<std::vector<std::string>>& scope) {
  if (scope) retain_listed_paths(manifest, *scope);
  return manifest;
}

// Local files that the last completed pass did not record as they are now: new under their path, or with other
// content. They are work for this pass even when the hash cache already knew them (an edit hashed by a pass that
// failed later, or a vault whose sync state was reset for a new bucket).
std::vector<std::string> unsynced_local_paths(const std::vector<LocalFileEntry>& local_files, const Manifest& base) {
  std::unordered_map<std::string, const std::string*> base_hash;
  for (const auto& [_, entry] : base.files) base_hash[entry.path] = &entry.content_hash;
  std::vector<std::string> paths;
  for (const LocalFileEntry& file : local_files) {
    std::string path = slash_form(file.path);
    auto it = base_hash.find(path);
    if (it == base_hash.end() || *it->second != file.hash) paths.push_back(std::move(path));
  }
  return paths;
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
  HeldPaths unreadable = held_unreadable(scanned->unreadable);
  std::vector<LocalFileEntry> local_files = std::move(scanned->files);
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

  auto loaded = load_manifest(engine.store, engine.master_key);
  if (!loaded) return std::move(loaded).error();
  if (!loaded->has_value() && !base_full.files.empty())
    return SyncError::manifest(no_shards_message(base_full.files.size()));
  const Manifest remote_full = loaded->has_value() ? std::move(**loaded) : Manifest{};
  if (auto checked = check_remote_paths(remote_full); !checked) return std::move(checked).error();
  const Manifest remote = scoped(remote_full, engine.sync_scope);

  // What cannot be read is left out of the plan on every side: neither uploaded, nor deleted, nor overwritten.
  const Manifest base_view = unreadable.without(without_private_files(base));
  if (!local_changed && !base_path_missing_locally(base_view, local_files) && remote_full == base_full) {
    sync_state->last_sync_time = UtcTime::now();
    if (auto saved = save_sync_state(vault, *sync_state); !saved) return std::move(saved).error();
    journal->changed.clear();
    if (auto saved = save_change_journal(*journal, vault); !saved) return std::move(saved).error();
    return SyncResult{};
  }

  const SyncPlan plan = plan_sync(unreadable.without(std::move(local_files)), base_view,
                                  unreadable.without(without_private_files(remote)), journal->changed);
  PassState state(engine, *device_id, base_full, std::move(*opening_etags), remote_full);
  state.pending_merges = load_pending_merges(vault);
  state.held = std::move(unreadable);
  if (auto done = run_transfers(state, plan); !done) return std::move(done).error();
  if (auto done = settle_conflicts(state, plan.conflict_entries); !done) return std::move(done).error();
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
