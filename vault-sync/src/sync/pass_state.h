#pragma once
// The working state one sync pass hands from phase to phase (opening, transfers, conflicts, commit). Internal to
// the pass: it lives for one run and is dropped, unapplied, when the run fails.

#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "manifest/remote_manifest.h"
#include "records/manifest.h"
#include "records/command_results.h"
#include "state/pending_merges.h"
#include "local/vault_writer.h"
#include "sync/diff.h"
#include "sync/held_paths.h"
#include "sync/sync_engine.h"
#include "sync/write_spool.h"

namespace vault_sync {

// The most of one file's content a pass holds in memory (a note it merges, the day plan it compares); anything
// else is written through the spool.
inline constexpr std::size_t kMaxContentInMemoryBytes = 64 * 1024 * 1024;

// A vault file the commit writes: its content lies in the pass's spool (`spooled` names the spool file) or, when
// the vault offers no spool folder, in `bytes`.
struct StagedWrite {
  std::filesystem::path path;  // absolute
  std::vector<std::uint8_t> bytes;
  std::string spooled;
};

struct PassState {
  PassState(const SyncEngine& engine, std::string device_id, Manifest base_manifest, ShardEtagMap opening_etags,
            Manifest remote_manifest)
      : engine(engine),
        device_id(std::move(device_id)),
        base_manifest(std::move(base_manifest)),
        opening_etags(std::move(opening_etags)),
        new_manifest(std::move(remote_manifest)),
        spool(engine.vault) {}

  const SyncEngine& engine;
  std::string device_id;
  // The last completed pass's manifest, and the shard etags read at the opening (the preconditions of the puts).
  Manifest base_manifest;
  ShardEtagMap opening_etags;
  // The copy of the remote manifest that the phases edit and the commit writes.
  Manifest new_manifest;
  std::set<unsigned> changed_shards;
  // Entries this pass moves from one shard to another (source, destination): the destination must be written
  // first, so that a commit cut short between the two writes leaves the entry listed twice rather than nowhere.
  std::vector<std::pair<unsigned, unsigned>> shard_moves;
  std::vector<StagedWrite> staged_writes;
  std::vector<std::filesystem::path> staged_removals;  // absolute
  // Vault paths ("/" form) the pass rewrites or removes: their hash-cache entries are dropped at the commit.
  std::vector<std::string> local_changed_paths;
  // Objects that became unneeded (a replaced entry's per-entry object, content that lost its last entry). They are
  // deleted only after every changed shard is written, so a pass that fails earlier never removes an object that
  // the bucket's manifest still names.
  std::vector<std::string> replaced_entry_objects;
  std::vector<std::string> released_content_hashes;
  // Note merges of earlier passes of this device whose commit did not complete, and this pass's own; the commit
  // saves them before its first shard write when this pass merged a note (`merged_notes`).
  PendingMerges pending_merges;
  bool merged_notes = false;
  SyncResult result;
  WriteSpool spool;
  // Paths whose base entry the commit keeps as it was (unreadable locally, or behind a symbolic link).
  HeldPaths held;
  // Opened on first use, to look for symbolic links on the way to a vault path.
  std::optional<VaultWriter> writer;

  std::filesystem::path absolute(const std::string& vault_path) const { return engine.vault / vault_path; }
  // Adds the shard of `path` to the shards the commit rewrites.
  void mark(const std::string& path);
  // Stages a write of `bytes` to the vault file `vault_path` ("/" form) for the commit. Failure: the spool's
  // SyncError::Io.
  Result<void> stage_write(const std::string& vault_path, std::vector<std::uint8_t> bytes);
  // Stages a write of the plaintext of the stored object `sealed`, opened under the master key and decompressed
  // straight into the spool (never whole in memory). Failure: the opening's SyncError::Crypto or the spool's
  // SyncError::Io.
  Result<void> stage_sealed_write(const std::string& vault_path, std::span<const std::uint8_t> sealed);
  // The plaintext of `sealed`, the content of `vault_path`, for a step that needs it in memory (a note to merge,
  // the day plan's date). Failure: the opening's SyncError::Crypto, or SyncError::Crypto
  // "content of <vault_path> opens to more than 64 MiB" (kMaxContentInMemoryBytes).
  Result<std::vector<std::uint8_t>> open_in_memory(const std::string& vault_path,
                                                   std::span<const std::uint8_t> sealed) const;
  // Whether a symbolic link stands on the local way to `vault_path`, so that a remote change there must not be
  // applied; then the path is held (its base entry kept, so the next pass tries again) and one line goes to
  // standard error. Failure: SyncError::Io of a folder on the way that cannot be looked into.
  Result<bool> hold_if_linked(const std::string& vault_path);
};

}  // namespace vault_sync
