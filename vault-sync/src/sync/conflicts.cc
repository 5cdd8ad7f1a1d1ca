#include "sync/conflicts.h"

#include <chrono>
#include <limits>
#include <optional>

#include "crypto/blob.h"
#include "manifest/shard_index.h"
#include "local/local_files.h"
#include "records/utf8.h"
#include "records/uuid.h"
#include "paths/vault_paths.h"
#include "store/content_transfers.h"
#include "sync/conflict_copy_name.h"
#include "sync/content_publish.h"
#include "merge/note_merge.h"
#include "sync/transfers.h"
#include "sync/unfetchable_content.h"
#include "sync/unsafe_path.h"

namespace vault_sync {
namespace {

std::string as_text(std::span<const std::uint8_t> bytes) { return to_valid_utf8(as_chars(bytes)); }

std::string as_text(const std::string& bytes) { return to_valid_utf8(bytes); }

std::uint32_t next_version(std::uint32_t version) {
  return version == std::numeric_limits<std::uint32_t>::max() ? version : version + 1;
}

// Files the version that wins at the conflicted path under a fresh key.
void file_fresh_entry(PassState& state, const ConflictEntry& conflict, const std::string& content_hash) {
  state.mark(conflict.path);
  state.file_entry(new_uuid_v4(), ManifestEntry{conflict.path, conflict.remote_entry.zone, content_hash,
                                                UtcTime::now(), state.device_id,
                                                next_version(conflict.remote_entry.version)});
}

void drop_remote_entry(PassState& state, const ConflictEntry& conflict) {
  state.mark(conflict.path);
  state.drop_entry(conflict.remote_key);
}

// The local file as it is now; none when it went away since the scan (the path is then held for this pass).
Result<std::optional<std::string>> read_local_side(PassState& state, const ConflictEntry& conflict) {
  auto bytes = state.read_vault_file(conflict.path);
  if (!bytes) return std::move(bytes).error();
  if (!bytes->has_value()) state.hold_vanished(conflict.path);
  return bytes;
}

// Reads the local file and stores its content. The object and the entry are filed under the hash of the bytes
// actually read: a file edited since the scan must not be stored under the scan's hash. Returns that hash; none
// when the file went away since the scan (nothing is stored, and the path is held).
Result<std::optional<std::string>> publish_local_file(PassState& state, const ConflictEntry& conflict) {
  auto bytes = read_local_side(state, conflict);
  if (!bytes) return std::move(bytes).error();
  if (!bytes->has_value()) return std::optional<std::string>();
  const std::string& read = **bytes;
  std::string hash = content_hash(read);
  // The scan's cache entry no longer matches what was stored: make the next scan hash the file again.
  if (hash != conflict.local_hash) state.local_changed_paths.push_back(conflict.path);
  if (auto published = publish_content(state, read, hash); !published) return std::move(published).error();
  return std::optional<std::string>(std::move(hash));
}

// The remote version replaces the local file; `sealed` is the stored remote object.
Result<void> remote_wins(PassState& state, const ConflictEntry& conflict, const FetchedObject& sealed) {
  state.local_changed_paths.push_back(conflict.path);
  return state.stage_sealed_write(conflict.path, sealed);
}

bool local_is_newer(const PassState& state, const ConflictEntry& conflict) {
  auto meta = local_file_metadata(state.absolute(conflict.path));
  if (!meta) return false;
  const auto local_secs = meta->modified.seconds;
  if (local_secs < 0) return false;
  return local_secs > conflict.remote_entry.modified.seconds;
}

Result<void> conflict_copy(PassState& state, const ConflictEntry& conflict, const FetchedObject& sealed) {
  // The local version is stored first: when it went away since the scan, the conflict is left for the next pass.
  auto local_hash = publish_local_file(state, conflict);
  if (!local_hash) return std::move(local_hash).error();
  if (!local_hash->has_value()) return {};

  const std::string copy = unique_conflict_copy_path(
      conflict.path, conflict.remote_entry.device_id, [&](const std::string& candidate) {
        if (state.first_new_key_at(candidate) != nullptr) return true;
        auto exists = local_path_exists(state.absolute(candidate));
        return !exists || *exists;
      });
  if (copy.empty()) return unsafe_remote_path(conflict.path);

  if (const auto former = state.repath_entry(conflict.remote_key, copy)) {
    const unsigned from = manifest_shard_index(*former), to = manifest_shard_index(copy);
    if (from != to) state.shard_moves.emplace_back(from, to);
    state.mark(*former);
    state.mark(copy);
  }
  // The other device's version of a private note is as private as this one's, in the spool too.
  std::optional<mode_t> mode_if_new;
  if (auto original = local_file_metadata(state.absolute(conflict.path))) mode_if_new = original->mode & 0777;
  auto write = state.sealed_write(copy, sealed, mode_if_new);
  if (!write) return std::move(write).error();
  state.staged_writes.push_back(std::move(*write));
  state.local_changed_paths.push_back(copy);
  file_fresh_entry(state, conflict, **local_hash);
  state.result.conflicts.push_back(ConflictRecord{conflict.path, copy});
  return {};
}

// The three-way merge of a note; falls back to a conflict copy when the merge base cannot be read.
Result<void> merge_note(PassState& state, const ConflictEntry& conflict, const FetchedObject& sealed) {
  auto read = read_local_side(state, conflict);
  if (!read) return std::move(read).error();
  if (!read->has_value()) return {};
  const std::string& local = **read;
  const std::string local_hash = content_hash(local);
  // The remote note is this device's own merge of the unchanged local note, committed by a pass that was cut short
  // before it wrote the note here: it is the result already, and merging into it again would nest its clash block.
  if (state.pending_merges.is_own_merge(conflict.path, local_hash, conflict.remote_entry.content_hash))
    return remote_wins(state, conflict, sealed);
  const bool local_newer = local_is_newer(state, conflict);

  const std::string* base_key = state.first_base_key_at(conflict.path);
  if (base_key == nullptr) return conflict_copy(state, conflict, sealed);
  auto base_sealed =
      state.fetch_object(state.base_manifest.files.at(*base_key).content_hash, *base_key);
  if (!base_sealed) return conflict_copy(state, conflict, sealed);
  auto base = state.open_in_memory(conflict.path, *base_sealed);
  if (!base) return conflict_copy(state, conflict, sealed);
  auto remote = state.open_in_memory(conflict.path, sealed);
  if (!remote) return std::move(remote).error();

  const std::string merged = merge_markdown_note(as_text(*base), as_text(local), as_text(*remote), local_newer);
  const std::string merged_hash = content_hash(merged);
  state.pending_merges.record({conflict.path, local_hash, merged_hash});
  state.merged_notes = true;
  if (auto published = publish_content(state, merged, merged_hash); !published) return std::move(published).error();
  // The text the merge read is stored too: should the note be saved again before the commit writes the merge, the
  // next pass merges that save into the merge with this text as their common base, where the old base would set
  // the two against each other a second time.
  auto stored = publish_content(state, local, local_hash);
  if (!stored) return std::move(stored).error();
  state.merged_from.insert_or_assign(
      conflict.path, MergedFrom{ManifestEntry{conflict.path, conflict.remote_entry.zone, local_hash, UtcTime::now(),
                                              state.device_id, conflict.remote_entry.version},
                                *stored});
  drop_remote_entry(state, conflict);
  file_fresh_entry(state, conflict, merged_hash);
  state.local_changed_paths.push_back(conflict.path);
  return state.stage_write(conflict.path, std::vector<std::uint8_t>(merged.begin(), merged.end()));
}

Result<void> settle_both_present(PassState& state, const ConflictEntry& conflict) {
  if (conflict.local_hash == conflict.remote_entry.content_hash) return {};
  auto sealed = state.fetch_object(conflict.remote_entry.content_hash, conflict.remote_key);
  if (!sealed) {
    if (sealed.error().kind() != SyncError::NotFound) return std::move(sealed).error();
    // The local version stays as it is, and so does the remote entry, until a device stores its content again.
    return settle_unfetchable(state, conflict.remote_key, conflict.path, conflict.remote_entry.content_hash);
  }
  const std::string& path = conflict.path;
  const bool in_app_folder = path.starts_with(".velmora/");
  if (is_today_plan(path)) {
    auto remote = state.open_in_memory(path, *sealed);
    if (!remote) return std::move(remote).error();
    auto read = read_local_side(state, conflict);
    if (!read) return std::move(read).error();
    if (!read->has_value()) return {};
    const std::string& local = **read;
    if (!local_day_plan_is_later(local, *remote)) {
      state.local_changed_paths.push_back(path);
      return state.stage_write(path, std::move(*remote));
    }
    const std::string hash = content_hash(local);
    if (hash != conflict.local_hash) state.local_changed_paths.push_back(path);
    if (auto published = publish_content(state, local, hash); !published) return std::move(published).error();
    drop_remote_entry(state, conflict);
    file_fresh_entry(state, conflict, hash);
    return {};
  }
  if (in_app_folder && path.ends_with(".json")) return remote_wins(state, conflict, *sealed);
  if (is_markdown_path(path)) return merge_note(state, conflict, *sealed);
  // A file added on both sides: inside ".velmora/" the remote version wins; elsewhere both versions are kept.
  if (state.first_base_key_at(path) == nullptr && in_app_folder) return remote_wins(state, conflict, *sealed);
  return conflict_copy(state, conflict, *sealed);
}

// A stale remote entry that moved aside (`PassState::destination_of`) arrives at `path` as a plain download would.
Result<void> bring_aside(PassState& state, const ConflictEntry& conflict, const std::string& path) {
  auto sealed = state.fetch_object(conflict.remote_entry.content_hash, conflict.remote_key);
  if (!sealed) {
    if (sealed.error().kind() != SyncError::NotFound) return std::move(sealed).error();
    return settle_unfetchable(state, conflict.remote_key, path, conflict.remote_entry.content_hash);
  }
  state.local_changed_paths.push_back(path);
  return state.stage_sealed_write(path, *sealed);
}

}  // namespace

bool is_markdown_path(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string extension = name.substr(dot + 1);
  return extension == "md" || extension == "markdown";
}

Result<void> settle_conflicts(PassState& state, const std::vector<ConflictEntry>& conflicts) {
  for (const ConflictEntry& conflict : conflicts) {
    if (!is_safe_relative_path(conflict.path)) return unsafe_remote_path(conflict.path);
    if (!conflict.remote_key.empty()) {
      // Settling may write the path: not through a symbolic link, nor where something else stands.
      auto place = state.destination_of(conflict.remote_key, conflict.path);
      if (!place) return std::move(place).error();
      if (!place->has_value()) continue;
      if (**place != conflict.path) {
        if (auto brought = bring_aside(state, conflict, **place); !brought) return brought;
        continue;
      }
    }
    if (conflict.remote_key.empty()) {
      // Deleted remotely, changed here: this device's version goes back into the manifest.
      auto hash = publish_local_file(state, conflict);
      if (!hash) return std::move(hash).error();
      if (hash->has_value()) file_fresh_entry(state, conflict, **hash);
    } else if (conflict.local_hash.empty()) {
      // Deleted here, changed remotely: the remote version comes back.
      auto sealed = state.fetch_object(conflict.remote_entry.content_hash, conflict.remote_key);
      if (!sealed) {
        if (sealed.error().kind() != SyncError::NotFound) return std::move(sealed).error();
        // The local deletion waits, and the remote entry stays, until a device stores its content again.
        if (auto settled = settle_unfetchable(state, conflict.remote_key, conflict.path, conflict.remote_entry.content_hash);
            !settled)
          return settled;
        continue;
      }
      if (auto staged = state.stage_sealed_write(conflict.path, *sealed); !staged) return staged;
    } else if (auto settled = settle_both_present(state, conflict); !settled) {
      return settled;
    }
  }
  return {};
}

}  // namespace vault_sync
