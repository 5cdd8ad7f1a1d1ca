#pragma once
// One sync pass reconciles a vault folder with its encrypted copy in the bucket: it loads the local state files,
// scans the vault, reads the manifest shards, plans (three-way, against the manifest of the last completed pass),
// transfers content, settles conflicts, writes the changed shards by compare-and-swap, and only then changes vault
// files and saves its state. Passes are run through `sync_with_retry`, which reruns a pass that lost a shard race.
//
// Thread-safety: the caller must hold the sync lock of the vault's key state for the whole call, so that no other
// pass, garbage collection or cloud reset of this process overlaps it; a pass itself holds the vault's pass lock,
// which keeps out passes of other processes. Calls block the
// calling thread. The reads of the manifest shards go several at a time (the store's `requests_in_flight`), the
// content uploads and downloads as many at a time as the store's answers reward (its `request_slots()`, up to its
// `most_requests_in_flight`), on worker threads; the shard writes of the commit go one at a time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "crypto/secret_bytes.h"
#include "records/result.h"
#include "records/command_results.h"
#include "store/r2_store.h"

namespace vault_sync {

// The free space a pass always leaves on the vault's file system: the room the user's own saves need. A download
// that would take the disk below it ends the pass with an error instead (however much the store sends), and one
// whose answer announces more than the disk can spare beside it is refused before its first byte is written.
inline constexpr std::uint64_t kSpoolReserveBytes = 256ull * 1024 * 1024;

// What a pass runs on. The caller builds it for each call of `sync_with_retry` and drops it afterwards; the key
// copy is overwritten with zeros when the engine is destroyed.
struct SyncEngine {
  R2Store store;
  std::filesystem::path vault;
  // When present, only paths equal to an entry or below it ("entry/...") are planned; entries outside stay in the
  // bucket's manifest untouched. Every caller in this system leaves it absent.
  std::optional<std::vector<std::string>> sync_scope;
  MasterKey master_key;
  // What the pass leaves free on the vault's file system when it spools what it downloads (see kSpoolReserveBytes).
  std::uint64_t spool_reserve_bytes = kSpoolReserveBytes;
  // When set, told on the pass's thread when a pass begins to wait for another process's pass on this vault (true)
  // and when it goes on after that wait (false), so that its caller can say so (`VaultPassLock::WaitObserver`).
  std::function<void(bool waiting)> on_lock_wait{};
};

// What a pass ends with when its store's cancel signal is set (its task is stopping): SyncError::Store with this
// text at the next boundary between its phases. A request under way fails with the HTTP client's text instead.
inline constexpr const char* kPassCancelledText = "sync cancelled";

// Runs one pass, holding the vault's pass lock (`VaultPassLock`) from its start to its end: while another process's
// pass runs on the same vault, it waits for that pass first, telling `on_lock_wait` (its store's cancel signal ends
// the wait with kPassCancelledText). A vault whose `.velmora` folder is a symbolic link (or whose lock file is a link
// or a folder) ends the pass there with the lock's error, before anything is read or written through it. Success:
// every changed shard is written, the vault holds the pass's downloads, deletions, merges and conflict copies, and
// `.velmora/sync-state.json` records the new base; the result counts the plain transfers and lists the conflict
// copies. Failure: the first SyncError, unchanged. Until every changed shard is
// written no vault file changes; content objects already stored stay stored. A lost shard race is
// SyncError::ConcurrentModification. A vault file saved after the scan is never written over or removed: the commit
// checks each file right before it changes it, leaves one that is no longer as the scan found it, keeps its base
// entry (for a merged note, one naming the text the merge read), so that the next pass merges the save with what
// this pass committed or keeps both, and counts it in
// `saved_during_pass`. A file that went away between the scan and its reading is held likewise, with one line on
// standard error. The hash cache and the change journal of the scan are saved before the bucket
// is read, so a pass that fails later does not lose sight of local edits. The sync state records as shard etags
// those read at the opening (before the shards themselves), each shard this pass wrote at the etag its write
// answered; a pass that found nothing to do records the opening's.
//
// A remote change that cannot be brought is held (its base entry kept, so the next pass looks again) and reported
// in the result's `held`, naming the path and why, with one line on standard error; the pass goes on with the rest
// and asks for no sooner pass: where something stands in its local way (a symbolic link, a folder, a special file, a
// file where its folder goes), and where its content is missing from the bucket (`settle_unfetchable`: the entry
// stays, never taken for a deletion, and the device that holds the bytes stores them again; once lost, a file here
// at that path takes its place). What stands in a remote file's way is held with it (`path_clashes`): the files of
// a folder there, or a file where its folder goes, are not uploaded until the user moves them. Where the bucket lists
// a file and files below its path, those go aside beside it (`PassState::destination_of`), and a write whose folder
// is a file by the commit is held, never a failure. Stored content the pass finds is named as it stands only while
// young enough that no garbage collection can take it before the commit; older, it is written again. The
// temporary files of the program's own saves are never synced, and one a save cut short left is removed; a name the
// scan never lists is neither brought here nor taken as deleted here.
//
// Hostile input: a remote manifest with any path not in its canonical spelling ends the pass with
// SyncError::Manifest "unsafe path in remote manifest: <quoted path>" before anything is written to the vault or
// the bucket. A file or folder the scan cannot read is left as it is: nothing is planned or applied there, its base
// entry is kept (so the next pass looks again) and one line per path goes to standard error; the pass goes on with
// the rest. Every vault file the pass reads is reached as the scan reaches it (`VaultRoot`): never through a link
// out of the vault or into `.velmora`. A folder nested deeper than a vault path may go (or a path longer than one
// may be) is held the same way and reported in the result's `held` too, however the pass ends otherwise.
Result<SyncResult> run_sync_pass(const SyncEngine& engine);

// Runs `run_sync_pass` until it succeeds, fails otherwise than by a lost race, or has lost five races in a row
// (then SyncError::ConcurrentModification). Each run starts afresh from the state files and the bucket.
Result<SyncResult> sync_with_retry(const SyncEngine& engine);

}  // namespace vault_sync
