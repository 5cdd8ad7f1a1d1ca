#include "sync/transfers.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <variant>

#include "crypto/blob.h"
#include "local/local_files.h"
#include "paths/vault_paths.h"
#include "records/json_date_field.h"
#include "records/uuid.h"
#include "store/concurrent_requests.h"
#include "store/content_transfers.h"
#include "sync/conflict_copy_name.h"
#include "sync/content_publish.h"
#include "sync/stored_content.h"
#include "sync/unfetchable_content.h"
#include "sync/unsafe_path.h"

namespace vault_sync {
namespace {

// What publishing an upload's content came to.
enum class Published { Pending, Stored, FileChanged, FileGone };

// The uploads' shared record of which content each has published, so that one content held by several files is
// stored once: the first upload of a hash publishes it, the others with that hash wait for its outcome.
class PublishedContent {
 public:
  explicit PublishedContent(const std::vector<UploadItem>& uploads) : outcome_(uploads.size(), Published::Pending) {
    std::unordered_map<std::string_view, std::size_t> first;
    first_with_hash_.reserve(uploads.size());
    for (std::size_t i = 0; i < uploads.size(); ++i)
      first_with_hash_.push_back(first.try_emplace(uploads[i].local_hash, i).first->second);
  }

  // The earlier upload whose publishing stands for upload `i`'s, if there is one.
  std::optional<std::size_t> earlier_with_same_hash(std::size_t i) const {
    return first_with_hash_[i] == i ? std::nullopt : std::optional<std::size_t>(first_with_hash_[i]);
  }
  void settle(std::size_t i, Published outcome) {
    {
      std::lock_guard lock(mutex_);
      outcome_[i] = outcome;
    }
    settled_.notify_all();
  }
  // Waits until upload `i` has settled; Pending when it failed (the run stops at the earliest failure anyway).
  Published wait_for(std::size_t i) {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [&] { return outcome_[i] != Published::Pending || failed_; });
    return outcome_[i];
  }
  void fail() {
    {
      std::lock_guard lock(mutex_);
      failed_ = true;
    }
    settled_.notify_all();
  }

 private:
  std::vector<std::size_t> first_with_hash_;
  std::mutex mutex_;
  std::condition_variable settled_;
  std::vector<Published> outcome_;
  bool failed_ = false;
};

// Reads upload `item`'s file and makes sure its content object exists: the part of an upload that waits on the
// disk and the store, run side by side with other uploads. The bytes stored are those read here, from the file
// reached inside the vault as the scan reached it, and only when they are the bytes the scan hashed.
Result<Published> publish_upload(PassState& state, const UploadItem& item, std::optional<Published> earlier,
                                 const StoredContent& stored) {
  auto found = state.find_vault_file(item.path);
  if (!found) return std::move(found).error();
  // Removed or renamed since the scan, or no longer a file of the vault (a link out, say): what became of it is
  // the next pass's to find.
  if (!found->has_value()) return Published::FileGone;
  TransferBudget::Share share(state.transfer_budget);
  // The file's size as it stands now, to hold room for it and its sealed object.
  const auto size = static_cast<std::uint64_t>((*found)->status.st_size);
  state.transfer_budget.acquire(share, size * kHeldPerContentByte, state.engine.store.cancel_signal());
  auto bytes = PassState::read_found_file(**found, item.path);
  if (!bytes) return std::move(bytes).error();
  if (!bytes->has_value()) return Published::FileGone;
  // The file changed after the scan: leave it to the next pass, which hashes it again.
  if (content_hash(**bytes) != item.local_hash) return Published::FileChanged;
  if (earlier == Published::Stored) return Published::Stored;
  if (auto published = publish_content(state, **bytes, item.local_hash, stored.known_absent(item.local_hash));
      !published)
    return std::move(published).error();
  return Published::Stored;
}

// Uploads, in two steps: every file is read and its content published, several at a time (after one listing of the
// stored contents, when there are enough new ones to make it worth it); then, in plan order, each published file
// gets its manifest entry.
Result<void> run_uploads(PassState& state, const std::vector<UploadItem>& uploads) {
  std::vector<std::string_view> hashes;
  hashes.reserve(uploads.size());
  for (const UploadItem& item : uploads) hashes.push_back(item.local_hash);
  auto stored = StoredContent::learn(state.engine.store, hashes, state.new_manifest.files.size());
  if (!stored) return std::move(stored).error();
  hashes = {};  // `stored` keeps views of the items' own hashes

  PublishedContent published(uploads);
  // As many uploads side by side as the store may come to keep requests in flight: its slots decide how many go out.
  const auto run = run_concurrently(uploads.size(), state.engine.store.most_requests_in_flight(), [&](std::size_t i) {
    std::optional<Published> earlier;
    if (const auto first = published.earlier_with_same_hash(i)) {
      earlier = published.wait_for(*first);
      if (earlier == Published::Pending) return Result<void>();  // an earlier upload failed: the run ends anyway
    }
    auto outcome = publish_upload(state, uploads[i], earlier, *stored);
    if (!outcome) {
      published.fail();
      return Result<void>(std::move(outcome).error());
    }
    published.settle(i, *outcome);
    return Result<void>();
  });
  if (!run) return run;

  for (std::size_t i = 0; i < uploads.size(); ++i) {
    const Published outcome = published.wait_for(i);
    const UploadItem& item = uploads[i];
    if (outcome == Published::FileGone) state.hold_vanished(item.path);
    // Saved since the scan: the hash cache may keep the scan's hash for the size and second the file still shows
    // (a same-size save that kept its time, or one within the second), so its entry goes and the next scan reads
    // the file again instead of planning the same upload for ever.
    if (outcome == Published::FileChanged) state.local_changed_paths.push_back(item.path);
    if (outcome != Published::Stored) continue;
    state.mark(item.path);
    if (const std::string* replaced = state.first_new_key_at(item.path)) {
      const std::string replaced_key = *replaced;
      const auto entry = state.drop_entry(replaced_key);
      state.mark(entry->path);
      state.replaced_entry_objects.push_back(replaced_key);
    }
    state.file_entry(new_uuid_v4(),
                     ManifestEntry{item.path, item.zone, item.local_hash, UtcTime::now(), state.device_id, 1});
    ++state.result.uploaded;
  }
  return {};
}

// What fetching one download came to.
struct Missing {};                                // neither object exists
struct Held {};                                   // something stands in the way; nothing was fetched
using Fetched = std::variant<Missing, Held,
                             StagedWrite,     // the content, ready to be staged
                             FetchedObject>;  // the stored object, for the day plan's rule

// The mode a conflict copy that arrives as a download gets when it is new here: its original's (the copy of a
// private file is as private), whoever made it, and also when a pass of this device made it and was cut short before
// its commit wrote the copy. None for any other file, or when the original is not here.
std::optional<mode_t> conflict_copy_mode(const PassState& state, const std::string& path) {
  const auto original = original_of_conflict_copy(path);
  if (!original) return std::nullopt;
  auto found = state.find_vault_file(*original);
  if (!found || !found->has_value()) return std::nullopt;
  return (*found)->status.st_mode & 0777;
}

// Settles one download's fetched outcome, in plan order: its write to `path` (the item's own path, or where a stale
// entry moved aside) is staged, an entry whose object is gone is held (`settle_unfetchable`), the day plan follows
// its own rule.
Result<void> settle_download(PassState& state, const DownloadItem& item, const std::string& path,
                             Result<Fetched>& result) {
  if (!result) return std::move(result).error();
  Fetched& outcome = *result;
  if (std::holds_alternative<Held>(outcome)) return {};
  if (std::holds_alternative<Missing>(outcome)) {
    // Neither object exists: nothing arrives, and the entry stays for a device that holds the bytes.
    return settle_unfetchable(state, item.remote_key, path, item.content_hash);
  }
  if (auto* write = std::get_if<StagedWrite>(&outcome)) {
    state.staged_writes.push_back(std::move(*write));
  } else {
    const auto& sealed = std::get<FetchedObject>(outcome);
    auto plaintext = state.open_in_memory(path, sealed);
    if (!plaintext) return std::move(plaintext).error();
    auto local = state.read_vault_file(path);
    if (!local) return std::move(local).error();
    if (local->has_value() && local_day_plan_is_later(**local, *plaintext)) return {};
    if (auto staged = state.stage_write(path, std::move(*plaintext)); !staged) return staged;
  }
  state.local_changed_paths.push_back(path);
  ++state.result.downloaded;
  return {};
}

// Downloads, batch by batch in two steps: every object is fetched (and written to the spool) several at a time;
// then, in plan order, each outcome is settled. A step's failure ends the phase with the failure the plan-ordered
// pass would have met first.
Result<void> run_downloads(PassState& state, const std::vector<DownloadItem>& downloads) {
  // Where something stands in the way (a symbolic link, a folder), nothing is fetched; looking costs no request. A
  // stale entry below a file goes aside (`PassState::destination_of`). The first failure to look ends the downloads
  // there, after the downloads before it have run.
  std::vector<std::optional<std::string>> destination(downloads.size());
  std::size_t count = downloads.size();
  std::optional<SyncError> look_failure;
  for (std::size_t i = 0; i < downloads.size(); ++i) {
    auto place = state.destination_of(downloads[i].remote_key, downloads[i].path);
    if (!place) {
      count = i;
      look_failure = std::move(place).error();
      break;
    }
    // Held: an empty path. Written where the plan says (the usual case): no copy of the path is kept.
    if (!place->has_value()) destination[i] = std::string();
    else if (**place != downloads[i].path) destination[i] = std::move(**place);
  }
  // The path download `i` is written to; empty when it is held.
  const auto path_of = [&](std::size_t i) -> const std::string& {
    return destination[i] ? *destination[i] : downloads[i].path;
  };

  // The downloads go in batches: a batch is fetched several at a time, then its outcomes are settled in plan
  // order. Each outcome, a failure included, has a slot of its own: a failure stops further fetches, and the
  // outcomes before it are settled first, as the plan-ordered pass would have. Batches keep the slots of a vault's
  // first download from all being held at once.
  state.staged_writes.reserve(state.staged_writes.size() + count);
  state.local_changed_paths.reserve(state.local_changed_paths.size() + count);
  std::vector<std::optional<Result<Fetched>>> fetched;
  // The store's requests stay in flight while fetched objects are opened: a worker holds a request slot only for
  // its GET (the store's slots, as many as its answers reward), and there are more workers than the most slots, so
  // one that opens and flushes what it fetched leaves its slot to another's next request. At most kOpeningWorkers
  // open at once, whatever the number of requests, so their working memory stays bounded.
  const R2Store& store = state.engine.store;
  const std::size_t workers = store.most_requests_in_flight() == 1 ? 1 : store.most_requests_in_flight() + kOpeningWorkers;
  TransferBudget openings(kOpeningWorkers);
  const auto fetch = [&](const DownloadItem& item, const std::string& path) -> Result<Fetched> {
    TransferBudget::Share share(state.transfer_budget);
    auto sealed = state.fetch_object(item.content_hash, item.remote_key, &share);
    if (!sealed) {
      if (sealed.error().kind() != SyncError::NotFound) return std::move(sealed).error();
      return Fetched(Missing{});
    }
    // An object received into a spool file holds no memory: the request's share goes to the next one.
    if (!sealed->in_memory()) share.release();
    if (is_today_plan(path)) return Fetched(std::move(*sealed));
    TransferBudget::Share opening(openings);
    // Not given a place only when the pass is cancelled: the opening then goes ahead, and the pass ends after it.
    (void)openings.acquire(opening, 1, store.cancel_signal());
    auto write = state.sealed_write(path, *sealed, conflict_copy_mode(state, path));
    if (!write) return std::move(write).error();
    return Fetched(std::move(*write));
  };
  for (std::size_t start = 0; start < count; start += kDownloadBatch) {
    const std::size_t end = std::min(count, start + kDownloadBatch);
    fetched.clear();
    fetched.resize(end - start);
    (void)run_concurrently(end - start, workers, [&](std::size_t n) -> Result<void> {
      const std::size_t i = start + n;
      auto& slot = fetched[n].emplace(path_of(i).empty() ? Result<Fetched>(Fetched(Held{})) : fetch(downloads[i], path_of(i)));
      if (!slot) return slot.error();
      return {};
    });
    for (std::size_t i = start; i < end; ++i)
      if (auto settled = settle_download(state, downloads[i], path_of(i), *fetched[i - start]); !settled) return settled;
  }
  if (look_failure) return std::move(*look_failure);
  return {};
}

void remote_delete(PassState& state, const std::string& key) {
  if (auto entry = state.drop_entry(key)) {
    // Whether the content is still needed is decided at the commit, against the manifest as written.
    state.released_content_hashes.push_back(std::move(entry->content_hash));
    state.mark(entry->path);
  }
  ++state.result.deleted_remote;
}

}  // namespace

bool is_today_plan(const std::string& path) { return path == ".velmora/today.json"; }

bool local_day_plan_is_later(std::string_view local_bytes, std::span<const std::uint8_t> remote_bytes) {
  const std::string local_date = json_date_field(local_bytes).value_or(std::string());
  const std::string remote_date =
      json_date_field(std::string_view(reinterpret_cast<const char*>(remote_bytes.data()), remote_bytes.size()))
          .value_or(std::string());
  return local_date > remote_date;
}

Result<void> run_transfers(PassState& state, const SyncPlan& plan) {
  if (auto done = run_uploads(state, plan.uploads); !done) return done;

  for (const DownloadItem& item : plan.downloads)
    if (!is_safe_relative_path(item.path)) return unsafe_remote_path(item.path);
  if (auto done = run_downloads(state, plan.downloads); !done) return done;

  for (const std::string& path : plan.local_deletes) {
    if (!is_safe_relative_path(path)) return unsafe_remote_path(path);
    auto blocked = state.hold_if_blocked(path);
    if (!blocked) return std::move(blocked).error();
    if (*blocked) continue;
    state.staged_removals.push_back(StagedRemoval{state.absolute(path), state.expected_at(path)});
    state.local_changed_paths.push_back(path);
    ++state.result.deleted_local;
  }

  for (const std::string& key : plan.remote_deletes) remote_delete(state, key);
  return {};
}

}  // namespace vault_sync
