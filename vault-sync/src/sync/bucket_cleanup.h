#pragma once
// The two bucket clean-ups: garbage collection (delete what the shared manifest no longer needs) and the cloud
// reset's clearing (delete everything), plus the local state files a reset forgets.
//
// Thread-safety: no lock is taken here. The caller must hold the sync lock of the vault's key state for the whole
// call, so that no sync pass of this process overlaps. Deletions run up to 128 at a time on one shared store.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <future>
#include <string>

#include "records/command_results.h"
#include "records/result.h"
#include "store/listing.h"
#include "store/r2_store.h"
#include "sync/sync_engine.h"

namespace vault_sync {

// Most deletions in flight at once; a group finishes before the next starts.
inline constexpr std::size_t kDeletionGroupSize = 128;

// Test-only: the minimum age, in whole seconds, of the content objects garbage collection may delete, in place of
// one hour. Read at each collection, and only for a store on a loopback test endpoint, so that tests can collect
// objects they have just written.
inline constexpr const char* kTestGcMinimumAgeVariable = "VELMORA_TEST_GC_MIN_AGE_SECS";

// The minimum age of the content objects garbage collection may delete (kGcMinimumContentAge, or the test setting
// above for a store on a loopback test endpoint). A pass re-uses a stored content only while it is well short of
// this age (`may_reuse_stored_content`).
std::chrono::seconds gc_minimum_content_age(const R2Store& store);

// The outcome of one garbage-collection deletion: the object's listed size, and whether it counts as removed or the
// error of its DELETE.
struct GcDeletion {
  std::uint64_t size = 0;
  Result<bool> removed;
};

// Starts deleting one object on a thread of its own; the future yields its outcome and never throws. A 2xx and a
// 404 (already gone, e.g. removed by another device since the listing) both count as removed; any other failure is
// reported, not raised.
std::future<GcDeletion> delete_object_for_gc(const R2Store& store, std::string key, std::uint64_t size);
std::future<Result<bool>> delete_object_for_reset(const R2Store& store, std::string key);

// Loads the remote manifest (none counts as empty), lists the bucket, and deletes every object that neither a
// manifest entry's content key nor a manifest map key names, manifest shards never, and content objects younger than
// an hour (by the bucket's clock) or of unknown age never either: another device's pass may have stored them and
// not yet committed the shards that name them. Every successful deletion counts one object and its listed size (an
// object already gone counts too). A bucket without any manifest shard while the vault's sync state records N > 0
// synced files fails with SyncError::Manifest "Remote bucket has no manifest shards but local sync state records
// N files. Garbage collection would delete every stored object." before anything is listed or deleted. Failure
// otherwise: the first SyncError of the load (the sync state's included), the listing, or in group order the
// deletions; deletions already done stay done, and no further group starts. Local files are untouched.
// `listing_stop`, when given, ends the listing between two pages once it is cancelled (SyncError::Store
// kListingStoppedText, before anything is deleted): a listing that never ends must not keep the sync lock.
Result<GcResult> run_garbage_collection(const SyncEngine& engine, const CancelSignal* listing_stop = nullptr);

// Lists the whole bucket, then deletes every listed object in groups. Success: the number of successful deletions
// (objects already gone count too). Failure: as for `run_garbage_collection`; `listing_stop` likewise stops only
// the listing, never a clearing under way.
Result<std::uint64_t> clear_bucket(const R2Store& store, const CancelSignal* listing_stop = nullptr);

// Removes the files of `kSyncFiles` that a reset removes (the sync state, the hash cache, the change journal and the
// session queue), in the table's order; a missing one is skipped. Failure: "<OS message> (os error <code>)" for the
// first that cannot be removed; those behind it stay; kAppFolderIsLinkText " (path: …)" when the vault's `.velmora`
// is a symbolic link (nothing is removed through it). The device id, the wrapped key and the settings are never
// touched.
Result<void, std::string> remove_sync_state_files(const std::filesystem::path& vault);

}  // namespace vault_sync
