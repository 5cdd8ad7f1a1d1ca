#include "sync/transfers.h"

#include "crypto/blob.h"
#include "local/local_files.h"
#include "records/uuid.h"
#include "paths/vault_paths.h"
#include "records/json_date_field.h"
#include "store/content_transfers.h"
#include "sync/content_publish.h"
#include "sync/unsafe_path.h"

namespace vault_sync {
namespace {

// The first entry of `manifest` whose path is `path`, in map-key order so the choice is stable.
const std::string* first_key_with_path(const Manifest& manifest, const std::string& path) {
  const std::string* found = nullptr;
  for (const auto& [key, entry] : manifest.files)
    if (entry.path == path && (found == nullptr || key < *found)) found = &key;
  return found;
}

Result<void> upload(PassState& state, const UploadItem& item) {
  auto bytes = read_local_file(state.absolute(item.path));
  if (!bytes) return std::move(bytes).error();
  // The file changed after the scan: leave it to the next pass, which hashes it again.
  if (content_hash(*bytes) != item.local_hash) return {};
  if (auto published = publish_content(state, *bytes, item.local_hash); !published) return published;

  state.mark(item.path);
  if (const std::string* replaced = first_key_with_path(state.new_manifest, item.path)) {
    const std::string replaced_key = *replaced;
    state.mark(state.new_manifest.files.at(replaced_key).path);
    state.new_manifest.files.erase(replaced_key);
    state.replaced_entry_objects.push_back(replaced_key);
  }
  state.new_manifest.files.emplace(
      new_uuid_v4(), ManifestEntry{item.path, item.zone, item.local_hash, UtcTime::now(), state.device_id, 1});
  ++state.result.uploaded;
  return {};
}

Result<void> download(PassState& state, const DownloadItem& item) {
  auto linked = state.hold_if_linked(item.path);
  if (!linked) return std::move(linked).error();
  if (*linked) return {};
  auto sealed = fetch_blob(state.engine.store, item.remote_entry.content_hash, item.remote_key);
  if (!sealed) {
    if (sealed.error().kind() != SyncError::NotFound) return std::move(sealed).error();
    // Neither object exists: the entry cannot be served and leaves the manifest.
    state.mark(item.path);
    state.new_manifest.files.erase(item.remote_key);
    return {};
  }
  if (is_today_plan(item.path)) {
    auto plaintext = state.open_in_memory(item.path, *sealed);
    if (!plaintext) return std::move(plaintext).error();
    const auto local_path = state.absolute(item.path);
    auto exists = local_path_exists(local_path);
    if (exists && *exists) {
      auto local = read_local_file(local_path);
      if (!local) return std::move(local).error();
      if (local_day_plan_is_later(*local, *plaintext)) return {};
    }
    if (auto staged = state.stage_write(item.path, std::move(*plaintext)); !staged) return staged;
  } else if (auto staged = state.stage_sealed_write(item.path, *sealed); !staged) {
    return staged;
  }
  state.local_changed_paths.push_back(item.path);
  ++state.result.downloaded;
  return {};
}

void remote_delete(PassState& state, const std::string& key) {
  auto it = state.new_manifest.files.find(key);
  if (it != state.new_manifest.files.end()) {
    // Whether the content is still needed is decided at the commit, against the manifest as written.
    state.released_content_hashes.push_back(it->second.content_hash);
    state.mark(it->second.path);
    state.new_manifest.files.erase(it);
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
  for (const UploadItem& item : plan.uploads)
    if (auto done = upload(state, item); !done) return done;

  for (const DownloadItem& item : plan.downloads)
    if (!is_safe_relative_path(item.path)) return unsafe_remote_path(item.path);
  for (const DownloadItem& item : plan.downloads)
    if (auto done = download(state, item); !done) return done;

  for (const std::string& path : plan.local_deletes) {
    if (!is_safe_relative_path(path)) return unsafe_remote_path(path);
    auto linked = state.hold_if_linked(path);
    if (!linked) return std::move(linked).error();
    if (*linked) continue;
    state.staged_removals.push_back(state.absolute(path));
    state.local_changed_paths.push_back(path);
    ++state.result.deleted_local;
  }

  for (const std::string& key : plan.remote_deletes) remote_delete(state, key);
  return {};
}

}  // namespace vault_sync
