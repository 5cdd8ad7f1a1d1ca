/*
 * Deletes objects from the bucket in groups and removes local state files for a reset. Collection
 * goes from the manifest to the sets of needed keys, then to the listing, the candidates and the
 * deletions; clearing goes straight from the listing to the deletions. Both start one thread per
 * object and wait for the whole group before they look at an outcome. The threads share the
 * caller's store by reference, so it must outlive them.
 */
#include "sync/bucket_cleanup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <span>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "local/folder_below.h"
#include "manifest/remote_manifest.h"
#include "state/state_files.h"
#include "state/sync_files.h"
#include "store/object_requests.h"
#include "sync/gc_candidates.h"
#include "sync/vault_pass_lock.h"

namespace vault_sync {
std::chrono::seconds gc_minimum_content_age(const R2Store& store) {
  const char* text = store.uses_test_endpoint() ? std::getenv(kTestGcMinimumAgeVariable) : nullptr;
  if (text == nullptr) return kGcMinimumContentAge;
  const std::string_view digits(text);
  std::uint32_t seconds = 0;
  // The whole text must be a number that fits 32 bits: "90" gives 90 seconds, while "90s" stops
  // before the end and "", "-1" and "4294967296" give an error, so each of these keeps the default
  // hour.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (error != std::errc() || end != digits.data() + digits.size()) return kGcMinimumContentAge;
  return std::chrono::seconds(seconds);
}

namespace {

std::string no_shards_to_collect_message(std::size_t synced_files) {
  return "Remote bucket has no manifest shards but local sync state records " + std::to_string(synced_files) +
         " files. Garbage collection would delete every stored object.";
}

}  // namespace

std::future<GcDeletion> delete_object_for_gc(const R2Store& store, std::string key, std::uint64_t size) {
  // The task owns its key but only refers to the store. A future from `std::async` with this
  // policy also waits in its destructor, so dropping one does not detach the deletion.
  return std::async(std::launch::async, [&store, key = std::move(key), size] {
    auto deleted = delete_object(store, key);
    return GcDeletion{size, deleted ? Result<bool>(true) : Result<bool>(std::move(deleted).error())};
  });
}

std::future<Result<bool>> delete_object_for_reset(const R2Store& store, std::string key) {
  return std::async(std::launch::async, [&store, key = std::move(key)] {
    auto deleted = delete_object(store, key);
    return deleted ? Result<bool>(true) : Result<bool>(std::move(deleted).error());
  });
}

Result<GcResult> run_garbage_collection(const SyncEngine& engine, const CancelSignal* listing_stop) {
  auto loaded = load_manifest(engine.store, engine.master_key);
  if (!loaded) return std::move(loaded).error();
  if (!loaded->has_value()) {
    // A bucket without shards whose files this device synced is a bucket that lost its manifest (or the wrong
    // bucket), not an empty one: every object in it would count as unreferenced.
    auto state = load_sync_state(engine.vault);
    if (!state) return std::move(state).error();
    if (const std::size_t synced = state->last_synced_manifest.files.size(); synced > 0)
      return SyncError::manifest(no_shards_to_collect_message(synced));
  }
  // Reached without a manifest only when the sync state records no files; both key sets then stay
  // empty and protect nothing.
  const Manifest manifest = loaded->value_or(Manifest{});

  std::unordered_set<std::string> content_keys;
  referenced_content_keys(manifest.files, content_keys);
  std::unordered_set<std::string> map_keys;
  map_keys.reserve(manifest.files.size());
  for (const auto& [map_key, entry] : manifest.files) map_keys.insert(map_key);

  // The manifest was read before this listing, so content that another device stored in between is
  // listed but not named. The age filter below is what keeps it.
  auto listing = list_objects(engine.store, listing_stop);
  if (!listing) return std::move(listing).error();
  const std::vector<ListedObject> doomed = without_fresh_content(
      select_gc_candidates(std::move(*listing), content_keys, map_keys), gc_minimum_content_age(engine.store));

  GcResult counts;
  // 300 doomed objects run as 0 to 127, 128 to 255 and 256 to 299; an empty list skips the loop
  // and returns zero counts.
  for (std::size_t start = 0; start < doomed.size(); start += kDeletionGroupSize) {
    const std::size_t end = std::min(doomed.size(), start + kDeletionGroupSize);
    std::vector<std::future<GcDeletion>> group;
    group.reserve(end - start);
    for (std::size_t i = start; i < end; ++i) group.push_back(delete_object_for_gc(engine.store, doomed[i].key, doomed[i].size));
    // Every deletion of the group finishes before its results are read, so a failure never leaves one running.
    std::vector<GcDeletion> outcomes;
    outcomes.reserve(group.size());
    for (auto& deletion : group) outcomes.push_back(deletion.get());
    for (GcDeletion& outcome : outcomes) {
      // The first error in group order wins, and the counts gathered so far are dropped with it,
      // although those objects are gone.
      if (!outcome.removed) return std::move(outcome.removed).error();
      if (!*outcome.removed) continue;
      counts.blobs_removed += 1;
      counts.bytes_freed += outcome.size;
    }
  }
  return counts;
}

// Loads no manifest and applies no age limit, so shards and content stored a moment ago are
// deleted too. An empty bucket gives 0.
Result<std::uint64_t> clear_bucket(const R2Store& store, const CancelSignal* listing_stop) {
  auto listing = list_objects(store, listing_stop);
  if (!listing) return std::move(listing).error();
  const std::vector<ListedObject>& objects = *listing;

  std::uint64_t removed = 0;
  for (std::size_t start = 0; start < objects.size(); start += kDeletionGroupSize) {
    const std::size_t end = std::min(objects.size(), start + kDeletionGroupSize);
    std::vector<std::future<Result<bool>>> group;
    group.reserve(end - start);
    for (std::size_t i = start; i < end; ++i) group.push_back(delete_object_for_reset(store, objects[i].key));
    std::vector<Result<bool>> outcomes;
    outcomes.reserve(group.size());
    // As in the collection, every future is read before any error returns, so no deletion of this
    // group is still running when the caller gets the result.
    for (auto& deletion : group) outcomes.push_back(deletion.get());
    for (Result<bool>& outcome : outcomes) {
      if (!outcome) return std::move(outcome).error();
      if (*outcome) removed += 1;
    }
  }
  return removed;
}

Result<void, std::string> remove_sync_state_files(const std::filesystem::path& vault) {
  const auto os_error = [](int err) {
    return std::error_code(err, std::generic_category()).message() + " (os error " + std::to_string(err) + ")";
  };
  // Everything below works relative to open descriptors, so renaming the vault's path meanwhile
  // cannot turn the removals to another folder. A vault that does not exist has no state to forget
  // and counts as success.
  UniqueFd root(::open(vault.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) return errno == ENOENT ? Result<void, std::string>() : Result<void, std::string>(os_error(errno));
  // Reached without following a link: a `.velmora` that is one leads elsewhere, whose files are not the vault's.
  auto folder = open_folder_below(root.get(), std::string(kAppFolder), false);
  if (!folder) {
    const int err = folder.error().value();
    if (err == ENOENT) return {};
    // ELOOP is how opening without following links reports a link; it gets a text naming the path,
    // since the bare OS message would not say which folder is meant.
    if (err == ELOOP) return std::string(kAppFolderIsLinkText) + " (path: " + (vault / kAppFolder).string() + ")";
    return os_error(err);
  }
  for (const SyncFile& file : kSyncFiles) {
    if (!file.removed_by_reset) continue;
    const std::string name(file.name());
    // Absent: nothing to forget. A link there is removed as a name, its target untouched; a folder only when empty.
    // Any other failure to remove the name is reported.
    int removed = ::unlinkat(folder->get(), name.c_str(), 0);
    // Linux answers EISDIR when a folder is unlinked as a file. The second try replaces `errno`,
    // so a folder with something in it is reported as not empty rather than as a folder.
    if (removed != 0 && errno == EISDIR) removed = ::unlinkat(folder->get(), name.c_str(), AT_REMOVEDIR);
    if (removed != 0 && errno != ENOENT) return os_error(errno);
  }
  return {};
}

}  // namespace vault_sync
