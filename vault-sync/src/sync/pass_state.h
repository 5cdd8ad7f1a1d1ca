#pragma once
// The working state one sync pass hands from phase to phase (opening, transfers, conflicts, commit). Internal to
// the pass: it lives for one run and is dropped, unapplied, when the run fails.

#include <sys/types.h>

#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "local/vault_root.h"
#include "manifest/remote_manifest.h"
#include "records/command_results.h"
#include "records/manifest.h"
#include "state/pending_merges.h"
#include "store/transfer_budget.h"
#include "sync/diff.h"
#include "sync/expected_file.h"
#include "sync/fetched_object.h"
#include "sync/held_paths.h"
#include "sync/manifest_path_index.h"
#include "sync/sync_engine.h"
#include "sync/vault_writer.h"
#include "sync/write_spool.h"

namespace vault_sync {

// The most of one file's content a pass holds in memory (a note it merges, the day plan it compares); anything
// else is written through the spool.
inline constexpr std::size_t kMaxContentInMemoryBytes = 64 * 1024 * 1024;
// The longest stored object of such content: its plaintext, what compression may add to incompressible bytes (a
// few per 32 KiB block) and the seal.
inline constexpr std::size_t kMaxSealedInMemoryBytes = kMaxContentInMemoryBytes + kMaxContentInMemoryBytes / 1024 + 4096;

// Bytes a transfer holds in memory per byte of its content: the content itself and its sealed form (an upload's
// file and object, a download's object and opened payload, when it is not streamed through a file).
inline constexpr std::size_t kHeldPerContentByte = 2;

// The working memory of one content request that streams its object into a spool file (the HTTP client's receive
// buffer of 16 KiB and its connection's state, a TLS session's included, with room to spare), which is all it
// holds; the object is opened afterwards, outside the transfers' budget, by a few workers at most
// (kOpeningWorkers). The transfers' budget thus lets as many such requests run as the store may keep in flight.
inline constexpr std::size_t kStreamedTransferBytes = 256 * 1024;

// What the content transfers running side by side may hold in memory together (a file with its sealed object, a
// downloaded object with its opened payload); one transfer alone may hold more.
inline constexpr std::size_t kMaxTransferBytesInFlight = 16 * 1024 * 1024;

// A vault file the commit writes: its content lies in the pass's spool (`spooled` names the spool file) or, when
// the vault offers no spool folder, in `bytes`. With `expected`, the write goes ahead only while the file is still
// as the pass's scan found it (a pass always sets it).
struct StagedWrite {
  std::string path;  // absolute (a plain string: a first download stages one write per file)
  std::vector<std::uint8_t> bytes;
  std::string spooled;
  std::optional<ExpectedFile> expected = std::nullopt;
  // The permission bits the file gets when the write creates it (a conflict copy takes its original's); none: the
  // usual mode. A file that is replaced keeps its own.
  std::optional<mode_t> mode_if_new = std::nullopt;
  // The mode the spool file was given and flushed with (`WriteSpool::put`); none when it was not flushed.
  std::optional<mode_t> spooled_mode = std::nullopt;
};

// A vault file the commit removes; with `expected`, only while it is still as the pass's scan found it.
struct StagedRemoval {
  std::filesystem::path path;  // absolute
  std::optional<ExpectedFile> expected = std::nullopt;
};

// The local text a note merge read, as an entry naming its content object, and whether the pass stored that object
// itself (then it is the pass's to remove again once the merge is written).
struct MergedFrom {
  ManifestEntry entry;
  bool stored = false;
};

// What the scan found at the paths whose files the pass may write or remove, by "/" path; a path it found nothing
// at is absent.
using ScannedFiles = std::unordered_map<std::string, ExpectedFile>;

struct PassState {
  // `lock` is the vault's pass lock, which the pass holds for longer than its state lives.
  PassState(const SyncEngine& engine, const VaultPassLock& lock, std::string device_id, Manifest base_manifest,
            ShardEtagMap opening_etags, Manifest remote_manifest)
      : engine(engine),
        device_id(std::move(device_id)),
        base_manifest(std::move(base_manifest)),
        opening_etags(std::move(opening_etags)),
        new_manifest(std::move(remote_manifest)),
        spool(engine.vault, lock, engine.spool_reserve_bytes) {}

  const SyncEngine& engine;
  std::string device_id;
  // The last completed pass's manifest (as far as the phases after the plan need it: the entries at the paths the
  // plan settles), and the shard etags read at the opening (the preconditions of the puts).
  Manifest base_manifest;
  ShardEtagMap opening_etags;
  // The copy of the remote manifest that the phases edit and the commit writes. The phases change its entries
  // only through `file_entry`, `drop_entry` and `repath_entry`, which keep its index by path.
  Manifest new_manifest;
  std::set<unsigned> changed_shards;
  // Entries this pass moves from one shard to another (source, destination): the destination must be written
  // first, so that a commit cut short between the two writes leaves the entry listed twice rather than nowhere.
  std::vector<std::pair<unsigned, unsigned>> shard_moves;
  std::vector<StagedWrite> staged_writes;
  std::vector<StagedRemoval> staged_removals;
  // What the scan found where the pass may write or remove: the commit changes a file only while it is still so.
  ScannedFiles scanned;
  // Vault paths ("/" form) the pass rewrites or removes, or found saved since the scan: their hash-cache entries are
  // dropped at the commit.
  std::vector<std::string> local_changed_paths;
  // Objects that became unneeded (a replaced entry's per-entry object, content that lost its last entry). They are
  // deleted only after every changed shard is written, so a pass that fails earlier never removes an object that
  // the bucket's manifest still names.
  std::vector<std::string> replaced_entry_objects;
  std::vector<std::string> released_content_hashes;
  // Keys of entries with missing content that this pass made (their markers are stored once the shards naming them
  // are written), and that it took out of the manifest (their markers go then, as unneeded objects do).
  std::vector<std::string> flags_made;
  std::vector<std::string> flags_dropped;
  // Note merges of earlier passes of this device whose commit did not complete, and this pass's own; the commit
  // saves them before its first shard write when this pass merged a note (`merged_notes`).
  PendingMerges pending_merges;
  bool merged_notes = false;
  // For each note this pass merged ("/" path), the local text the merge read, stored in the bucket: the base the
  // commit keeps for the note when it leaves the merge unwritten because the note was saved again meanwhile.
  std::unordered_map<std::string, MergedFrom> merged_from;
  SyncResult result;
  WriteSpool spool;
  // Paths whose base entry the commit keeps as it was (unreadable locally, behind a symbolic link, gone before
  // they could be read, or changed after the scan so that the commit left them alone).
  HeldPaths held;
  // Where this device holds the bytes of contents the bucket lacks although entries name them: content hash -> a
  // vault path ("/" form) holding them (`local_sources_of_missing_content`).
  std::unordered_map<std::string, std::string> missing_content_sources;
  // Remote paths the plan writes whose folder is a file that the plan writes too (the bucket lists both): path ->
  // that file. Each such entry is stale and moves aside where it is written (`destination_of`).
  std::unordered_map<std::string, std::string> below_written_files;
  // What stands in the way of a remote file that the plan removes here (`ways_the_plan_clears`): the file is written
  // there all the same, after the removals.
  std::unordered_set<std::string> cleared_ways;
  // Opened on first use, to look for what stands in the way of a vault path.
  std::optional<VaultWriter> writer;
  // The vault folder as the scan walked it (its `.velmora` folder guarded): every vault file the pass reads again
  // after the scan is reached through it (`read_vault_file`). Set by the pass before its phases run.
  std::optional<VaultRoot> vault_root;
  // Shared by the content transfers that run side by side.
  TransferBudget transfer_budget{kMaxTransferBytesInFlight};

  std::filesystem::path absolute(const std::string& vault_path) const { return engine.vault / vault_path; }
  // The vault file `vault_path` ("/" form) as it is now, read as the scan reads: reached from the vault root without
  // letting a link lead out of the vault or into `.velmora`, examined, and read from what was examined. None when
  // no readable file of the vault stands there any more (gone; now a folder or something else that is not a file;
  // now a link out of the vault or into `.velmora`, or a hard link to one of its sync files,
  // `is_hard_link_to_sync_file`): what became of it is the next pass's to find. Failure:
  // SyncError::Io "<system text> (path: <vault_path>)" of a file that cannot be opened or read. Safe from several
  // threads at once.
  Result<std::optional<std::string>> read_vault_file(const std::string& vault_path) const;
  // Its two steps: the file found (none as above), and its content (none when it went away meanwhile).
  Result<std::optional<VaultEntry>> find_vault_file(const std::string& vault_path) const;
  static Result<std::optional<std::string>> read_found_file(const VaultEntry& file, const std::string& vault_path);
  // What the scan found at `vault_path` ("/" form): the file, or nothing. Safe from several threads at once.
  ExpectedFile expected_at(const std::string& vault_path) const;
  // For a file new to the vault (the scan found nothing at `vault_path`): the mode a new file there gets
  // (`mode_if_new` when given, as a conflict copy takes its original's; the sync settings are owner-only whatever
  // is given), with which its spooled content is flushed as soon as it is written, so that the commit only renames
  // it. None for a file that replaces one: its content stays readable by its owner alone until the commit gives it
  // the mode of the file it replaces, and flushes it then. Safe from several threads at once.
  std::optional<mode_t> early_flush_mode(const std::string& vault_path,
                                         std::optional<mode_t> mode_if_new = std::nullopt) const;
  // Adds the shard of `path` to the shards the commit rewrites.
  void mark(const std::string& path);
  // Stages a write of `bytes` to the vault file `vault_path` ("/" form) for the commit. Failure: the spool's
  // SyncError::Io.
  Result<void> stage_write(const std::string& vault_path, std::vector<std::uint8_t> bytes);
  // Fetches the stored object of `content_hash`, else the older per-entry object `legacy_key` (fetch_blob), for
  // this pass: into an unnamed spool file as it arrives, or, when the vault offers no spool folder, into memory.
  // `share`, when given, holds the fetch's working memory in the pass's transfer budget (the object's bytes too
  // when they are held in memory); the caller keeps it while it uses an object held in memory. Failures: those of
  // fetch_blob (SyncError::NotFound when neither object exists) and the spool's SyncError::Io; an answer that
  // announces more than the spool's room is SyncError::Store "the answer for content <hash> announces N bytes, more
  // than the M bytes the vault's disk can spare", and one that would take the disk below the reserve as it arrives
  // is the spool's claim error; neither is asked for again. Safe to call from several threads at once.
  Result<FetchedObject> fetch_object(const std::string& content_hash, const std::string& legacy_key,
                                     TransferBudget::Share* share = nullptr);
  // Stages a write of the plaintext of the stored object `sealed`, opened under the master key and decompressed
  // straight into the spool (never whole in memory). Failure: the opening's SyncError::Crypto or the spool's
  // SyncError::Io.
  Result<void> stage_sealed_write(const std::string& vault_path, const FetchedObject& sealed);
  // The same write, made ready but not staged: the caller stages it (`staged_writes`) in its own order; with
  // `mode_if_new`, the file gets that mode when the write creates it (the spool file is flushed with it too). Safe
  // to call from several threads at once.
  Result<StagedWrite> sealed_write(const std::string& vault_path, const FetchedObject& sealed,
                                   std::optional<mode_t> mode_if_new = std::nullopt);
  // The plaintext of `sealed`, the content of `vault_path`, for a step that needs it in memory (a note to merge,
  // the day plan's date). Failure: the opening's SyncError::Crypto, or SyncError::Crypto
  // "content of <vault_path> opens to more than 64 MiB" (kMaxContentInMemoryBytes).
  Result<std::vector<std::uint8_t>> open_in_memory(const std::string& vault_path, const FetchedObject& sealed) const;
  // Edits of `new_manifest`. `file_entry` adds an entry under a key not yet used (a fresh one); `drop_entry`
  // removes the entry under `key` and returns it (none when there is no such entry); `repath_entry` gives the
  // entry under `key` the path `path` and returns its former path (none when there is no such entry). None of
  // them marks a shard.
  void file_entry(std::string key, ManifestEntry entry);
  std::optional<ManifestEntry> drop_entry(const std::string& key);
  std::optional<std::string> repath_entry(const std::string& key, std::string path);
  // The smallest map key among the entries of `new_manifest` (or of `base_manifest`) at `path`; null when none.
  const std::string* first_new_key_at(std::string_view path);
  const std::string* first_base_key_at(std::string_view path);

  // Whether something stands in the local way of writing `vault_path` (`WriteObstacle`: a symbolic link on the way,
  // a file where a folder goes, a folder or anything but a file under its name), so that a remote change there
  // cannot be applied; then the path is held and reported (`report_held`, SyncError::Io with what stands there).
  // Failure: SyncError::Io of a folder on the way that cannot be looked into.
  Result<bool> hold_if_blocked(const std::string& vault_path);

  // Where the remote entry under `key` at `vault_path` is written on this device. Usually `vault_path` itself. When
  // one of its folders is a file here (or one this pass writes) that the bucket's manifest lists as a file too, the
  // entry is stale (a client uploaded what lay below a path it held): the file stays, and the entry moves aside to
  // the same place below a free name beside that file, "<stem> (conflict, <label>, <date>)[.<ext>]" as for a
  // conflict copy (one name per file and pass), with its shards marked and one line on standard error; the pass
  // then writes it there. None when something else stands in the way: the path is held and reported, as by
  // `hold_if_blocked`. Failure: SyncError::Io of a folder that cannot be looked into.
  Result<std::optional<std::string>> destination_of(const std::string& key, const std::string& vault_path);

  // Holds `vault_path` (its base entry kept, so the next pass tries again) and tells the user why: a record in the
  // result's `held` and one line on standard error.
  void report_held(const std::string& vault_path, const SyncError& why);

  // Holds `vault_path`, whose file went away (removed or renamed) between the scan and its reading, as one that
  // cannot be read is held; one line goes to standard error.
  void hold_vanished(const std::string& vault_path);

 private:
  // `report_held` without the line on standard error.
  void record_held(const std::string& vault_path, const SyncError& why);
  // The writer, opened on first use.
  Result<VaultWriter*> vault_writer();
  // The free name beside the file `file` that the stale entries below it move to in this pass; empty when there is
  // none. `label` names the device whose entry moves first.
  const std::string& aside_of(const std::string& file, const std::string& label);

  // For each file above a stale entry, the name its entries move below (`aside_of`).
  std::unordered_map<std::string, std::string> aside_names_;

  // Built on first use; kept in step with `new_manifest` by the edits above. `base_manifest` never changes.
  std::optional<ManifestPathIndex> new_paths_;
  std::optional<ManifestPathIndex> base_paths_;
};

}  // namespace vault_sync
