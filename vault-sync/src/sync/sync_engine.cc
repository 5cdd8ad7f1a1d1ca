#include "sync/sync_engine.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "crypto/blob.h"
#include "local/vault_root.h"
#include "manifest/shard_index.h"
#include "paths/vault_paths.h"
#include "scan/local_scan.h"
#include "state/state_files.h"
#include "state/sync_files.h"
#include "sync/commit.h"
#include "sync/conflicts.h"
#include "sync/diff.h"
#include "sync/local_work.h"
#include "sync/pass_state.h"
#include "sync/path_clashes.h"
#include "sync/session_queue.h"
#include "sync/transfers.h"
#include "sync/unfetchable_content.h"
#include "sync/unsafe_path.h"
#include "sync/vault_pass_lock.h"
#include "sync/vault_writer.h"

namespace vault_sync {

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

// The entries of `manifest` that `keep` accepts: `manifest` itself when it accepts them all (the usual case, which
// then costs no copy), else a copy of those entries made in `kept`.
template <class Keep>
const Manifest& kept_entries(const Manifest& manifest, const Keep& keep, std::optional<Manifest>& kept) {
  if (std::all_of(manifest.files.begin(), manifest.files.end(), [&](const auto& item) { return keep(item.second); }))
    return manifest;
  kept.emplace();
  for (const auto& [key, entry] : manifest.files)
    if (keep(entry)) kept->files.emplace(key, entry);
  return *kept;
}

// The entries of `entries` that `keep` accepts (all of them, the usual case, without a copy of the list).
template <class Keep>
std::span<const ManifestEntryRef> kept_refs(std::span<const ManifestEntryRef> entries, const Keep& keep,
                                            std::vector<ManifestEntryRef>& kept) {
  if (std::all_of(entries.begin(), entries.end(), [&](const ManifestEntryRef& ref) { return keep(*ref.entry); }))
    return entries;
  for (const ManifestEntryRef& ref : entries)
    if (keep(*ref.entry)) kept.push_back(ref);
  return kept;
}

// A remote path is used only in its canonical spelling: an entry in any other (a second spelling of a private
// file, a way out of the vault) makes the whole manifest unusable, before anything is written anywhere. The
// smallest such path is named, so the error is the same on every run.
Result<void> check_remote_paths(std::span<const ManifestEntryRef> remote) {
  const std::string* unsafe = nullptr;
  for (const auto& [_, entry] : remote)
    if (!is_safe_relative_path(entry->path) && (unsafe == nullptr || entry->path < *unsafe)) unsafe = &entry->path;
  if (unsafe != nullptr) return unsafe_remote_path(*unsafe);
  return {};
}

// The temporary files that saves cut short left behind (the scan never takes them for vault files): no save that
// still runs takes that long, so they are nobody's. One line each on standard error.
void remove_leftover_temporaries(const std::filesystem::path& vault, const std::vector<std::string>& leftovers) {
  if (leftovers.empty()) return;
  auto writer = VaultWriter::open(vault);
  if (!writer) return;
  for (const std::string& path : leftovers) {
    std::fprintf(stderr, "[scan] removing a temporary file that a save cut short left behind: %s\n", path.c_str());
    writer->remove(path);
  }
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

// What can never be synced as it stands (too deep, too long) is held the same way, and the user is told where it is
// and why (the pass's `held`): it stays so until the user moves it.
std::vector<HeldPathRecord> hold_unsyncable(const std::vector<UnreadablePath>& unsyncable, HeldPaths& held) {
  std::vector<HeldPathRecord> told;
  for (const UnreadablePath& item : unsyncable) {
    const SyncError why = SyncError::io(std::make_error_code(std::errc::filename_too_long),
                                        item.reason + " (path: " + item.path + ")");
    std::fprintf(stderr, "[scan] keeping the last synced state of what cannot be synced: %s\n", why.display().c_str());
    held.hold(item.path);
    told.push_back(HeldPathRecord{item.path, why.display()});
  }
  return told;
}

// The paths the plan settles on this device's side (downloads, local deletions and conflicts): where the pass
// may write or remove a vault file, a path may be held, and a merge needs its base.
std::unordered_set<std::string_view> settled_paths(const SyncPlan& plan) {
  std::unordered_set<std::string_view> paths;
  for (const DownloadItem& item : plan.downloads) paths.insert(item.path);
  for (const std::string& path : plan.local_deletes) paths.insert(path);
  for (const ConflictEntry& conflict : plan.conflict_entries) paths.insert(conflict.path);
  return paths;
}

// The base entries the phases after the plan can still ask for: those at the settled paths and those held (what
// could not be read, what stands in the way of a remote file), copied (the base itself becomes the bucket's manifest
// that the phases edit).
Manifest base_for_settling(const Manifest& base, const std::unordered_set<std::string_view>& settled,
                           const HeldPaths& held) {
  const auto needed = [&](const ManifestEntry& entry) {
    return settled.contains(entry.path) || held.holds(entry.path);
  };
  Manifest kept;
  for (const auto& [key, entry] : base.files)
    if (needed(entry)) kept.files.emplace(key, entry);
  return kept;
}

// What the scan found at the settled paths: the commit writes or removes a file there only while it is still so,
// so a save made after the scan is never replaced unseen.
ScannedFiles scanned_at(const std::vector<LocalFileEntry>& files, const std::unordered_set<std::string_view>& settled) {
  ScannedFiles scanned;
  for (const LocalFileEntry& file : files) {
    std::string path = slash_form(std::string_view(file.path));
    if (settled.contains(path))
      scanned.emplace(std::move(path), ExpectedFile{true, file.size, file.modified, file.hash, file.identity});
  }
  return scanned;
}

}  // namespace

Result<SyncResult> run_sync_pass(const SyncEngine& engine) {
  const auto& vault = engine.vault;
  // Another program's pass on this vault ends first: two passes would take each other's spool files and state.
  auto lock = VaultPassLock::acquire(vault, engine.store.cancel_signal(), engine.on_lock_wait);
  if (!lock) return std::move(lock).error();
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
  // The scan and every later read of a vault file go through one open vault folder.
  auto root = VaultRoot::open(vault, std::string(kAppFolder));
  if (!root) return SyncError::io(root.error(), root.error().message() + " (path: " + vault.string() + ")");
  auto scanned = scan_local_files(*root, *hash_cache, UtcTime::now);
  if (!scanned) return std::move(scanned).error();
  remove_leftover_temporaries(vault, scanned->leftover_temporaries);
  HeldPaths held = held_unreadable(scanned->unreadable);
  std::vector<HeldPathRecord> unsyncable = hold_unsyncable(scanned->unsyncable, held);
  std::vector<LocalFileEntry> local_files = std::move(scanned->files);
  if (engine.sync_scope) local_files = keep_listed_entries(std::move(local_files), *engine.sync_scope);

  Manifest& base_full = sync_state->last_synced_manifest;
  // Copies are made only where something is left out; in the usual pass every view is the manifest itself.
  std::optional<Manifest> scoped_base;
  const Manifest& base =
      engine.sync_scope ? kept_entries(base_full, [&](const ManifestEntry& entry) {
        return is_in_sync_scope(entry.path, *engine.sync_scope);
      }, scoped_base) : base_full;
  bool local_changed = !hash_cache->touched.empty() || !applied->empty();
  for (const auto& path : hash_cache->touched) journal->changed.insert(path);
  clear_touched_paths(*hash_cache);
  // The cache and the journal are saved together: a file that this scan hashed stays journalled even when the pass
  // fails later, so no later pass can overlook it.
  if (auto saved = save_hash_cache(*hash_cache, vault); !saved) return std::move(saved).error();
  // Saved, the cache is not needed again until the commit, which reads it back: its memory is free meanwhile (before
  // the base is indexed by path below).
  *hash_cache = FileHashCache{};
  for (auto& path : unsynced_local_paths(local_files, base)) {
    journal->changed.insert(std::move(path));
    local_changed = true;
  }
  if (auto saved = save_change_journal(*journal, vault); !saved) return std::move(saved).error();
  if (auto going = not_cancelled(engine); !going) return std::move(going).error();

  // Of the bucket's manifest only the shards that changed since the last pass are held beside the base, which
  // stands for the others (nothing changed elsewhere: the base alone).
  auto loaded = load_manifest_against(engine.store, engine.master_key, base_full);
  if (!loaded) return std::move(loaded).error();
  if (!loaded->has_value() && !base_full.files.empty())
    return SyncError::manifest(no_shards_message(base_full.files.size()));
  // No shard at all, with an empty base: an empty manifest, the same as the base.
  RemoteManifest remote_read = loaded->has_value() ? std::move(**loaded) : RemoteManifest{{}, {}, true};
  loaded = std::optional<RemoteManifest>();
  const bool remote_is_base = remote_read.same_as_base;
  std::vector<ManifestEntryRef> remote_full = remote_entries(base_full, remote_read);
  if (auto checked = check_remote_paths(remote_full); !checked) return std::move(checked).error();
  std::vector<ManifestEntryRef> scoped_remote;
  const std::span<const ManifestEntryRef> remote =
      engine.sync_scope ? kept_refs(remote_full, [&](const ManifestEntry& entry) {
        return is_in_sync_scope(entry.path, *engine.sync_scope);
      }, scoped_remote) : std::span<const ManifestEntryRef>(remote_full);

  // The planner sees neither what the scan never lists (this device's private files, the program's own
  // temporaries: a remote entry there is neither brought nor taken as deleted here) nor what is held: what cannot
  // be read, or stands in the way of a remote file, is neither uploaded, nor deleted, nor overwritten.
  const auto plannable = [&](const ManifestEntry& entry) {
    return !is_never_scanned(slash_form(std::string_view(entry.path))) && !held.holds(entry.path);
  };
  std::optional<Manifest> base_kept;
  const Manifest& base_view = kept_entries(base, plannable, base_kept);
  if (!local_changed && !base_path_missing_locally(base_view, local_files) && remote_is_base) {
    // What was read for the comparison is not needed while the state is saved; at many files it is most of the
    // pass's memory.
    base_kept.reset();
    scoped_base.reset();
    scoped_remote = {};
    remote_full = {};
    local_files = std::vector<LocalFileEntry>();
    remote_read = RemoteManifest{};
    sync_state->last_sync_time = UtcTime::now();
    // The etags read before the shards were: what this pass has seen, never newer than it.
    sync_state->shard_etags = std::move(*opening_etags);
    if (auto saved = save_sync_state(vault, *sync_state); !saved) return std::move(saved).error();
    journal->changed.clear();
    if (auto saved = save_change_journal(*journal, vault); !saved) return std::move(saved).error();
    SyncResult result;
    result.held = std::move(unsyncable);
    return result;
  }

  std::optional<PassState> state;
  {
    local_files = held.without(std::move(local_files));
    std::vector<ManifestEntryRef> remote_kept;
    const std::span<const ManifestEntryRef> remote_view = kept_refs(remote, plannable, remote_kept);
    SyncPlan plan = plan_sync_over(local_files, base_view, remote_view, journal->changed);
    // Where a remote file and the local files disagree on a path being a file or a folder, the obstacle is held
    // and the plan made again without it (rare, so the second plan costs nothing in the usual pass).
    const std::vector<PathClash> clashes = path_clashes(plan, local_files, remote_view);
    if (!clashes.empty()) {
      for (const PathClash& clash : clashes) held.hold(clash.held);
      local_files = held.without(std::move(local_files));
      std::optional<Manifest> base_clear;
      std::vector<ManifestEntryRef> remote_clear;
      plan = plan_sync_over(local_files, kept_entries(base_view, plannable, base_clear),
                            kept_refs(remote_view, plannable, remote_clear), journal->changed);
    }
    base_kept.reset();
    remote_kept = {};
    scoped_base.reset();
    scoped_remote = {};
    const auto settled = settled_paths(plan);
    ScannedFiles scanned = scanned_at(local_files, settled);
    auto missing_content_sources = local_sources_of_missing_content(remote_full, local_files);
    std::unordered_set<std::string> cleared_ways = ways_the_plan_clears(plan, local_files);
    local_files = std::vector<LocalFileEntry>();
    remote_full = {};
    Manifest settling = base_for_settling(base_full, settled, held);
    // The phases edit the bucket's manifest, made from the base and the shards that differ from it.
    Manifest new_manifest = whole_remote(std::move(base_full), std::move(remote_read));
    base_full = Manifest{};
    state.emplace(engine, *lock, *device_id, std::move(settling), std::move(*opening_etags), std::move(new_manifest));
    state->scanned = std::move(scanned);
    state->pending_merges = load_pending_merges(vault);
    state->below_written_files = incoming_below_incoming(plan);
    state->cleared_ways = std::move(cleared_ways);
    state->held = std::move(held);
    state->result.held = std::move(unsyncable);
    state->vault_root.emplace(std::move(*root));
    for (const PathClash& clash : clashes) state->report_held(clash.remote_path, held_write_error(clash.obstacle));
    state->missing_content_sources = std::move(missing_content_sources);
    if (auto going = not_cancelled(engine); !going) return std::move(going).error();
    if (auto done = run_transfers(*state, plan); !done) return std::move(done).error();
    if (auto going = not_cancelled(engine); !going) return std::move(going).error();
    if (auto done = settle_conflicts(*state, plan.conflict_entries); !done) return std::move(done).error();
    if (auto done = restore_missing_content(*state); !done) return std::move(done).error();
  }
  if (auto going = not_cancelled(engine); !going) return std::move(going).error();
  hash_cache = load_hash_cache(vault);
  if (!hash_cache) return std::move(hash_cache).error();
  if (auto done = commit_pass(*state, *hash_cache, *sync_state, *journal); !done) return std::move(done).error();
  return std::move(state->result);
}

Result<SyncResult> sync_with_retry(const SyncEngine& engine) {
  for (int run = 1;; ++run) {
    auto result = run_sync_pass(engine);
    if (result || result.error().kind() != SyncError::ConcurrentModification || run == kMaxPassRuns)
      return result;
  }
}

}  // namespace vault_sync
