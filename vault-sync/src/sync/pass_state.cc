/*
 * Carries a sync pass's file contents and manifest edits up to the commit. Fetched or merged
 * content goes through the spool, or through memory when there is no spool file, and becomes a
 * staged write paired with what the scan found at that path. Manifest edits go through a few
 * methods that keep the path index in step, and the caller marks the touched shards itself. Before
 * a remote file is written, its destination is checked for obstacles, which either move the entry
 * aside or hold the path. The writer, the path indexes and the aside names are filled on first use
 * without a lock, so the methods that use them belong on one thread.
 */
#include "sync/pass_state.h"

#include <cstdio>
#include <system_error>

#include "crypto/blob.h"
#include "local/local_files.h"
#include "manifest/shard_index.h"
#include "paths/vault_paths.h"
#include "records/quoted_text.h"
#include "scan/sync_file_links.h"
#include "store/content_transfers.h"
#include "sync/conflict_copy_name.h"

namespace vault_sync {

void PassState::mark(const std::string& path) { changed_shards.insert(manifest_shard_index(path)); }

namespace {

SyncError read_failure(std::error_code code, const std::string& vault_path) {
  return SyncError::io(code, code.message() + " (path: " + vault_path + ")");
}

}  // namespace

Result<std::optional<VaultEntry>> PassState::find_vault_file(const std::string& vault_path) const {
  // An unset root is an error and not an empty result, because callers read an empty result as a
  // file that is no longer there.
  if (!vault_root) return read_failure(std::make_error_code(std::errc::bad_file_descriptor), vault_path);
  auto found = vault_root->find(vault_path);
  if (!found) {
    // Of the refusals, a system error alone is a failure. The others mean that no usable vault
    // file stands at the path, which is an ordinary answer.
    if (found.error().kind == VaultRefusal::System) return read_failure(found.error().error, vault_path);
    return std::optional<VaultEntry>();
  }
  if (!S_ISREG(found->status.st_mode)) return std::optional<VaultEntry>();
  if (is_hard_link_to_sync_file(*vault_root, found->place, found->status)) return std::optional<VaultEntry>();
  return std::optional<VaultEntry>(std::move(*found));
}

// Opens the entry that was found instead of resolving the path again, so the checks made in
// find_vault_file apply to what is read here.
Result<std::optional<std::string>> PassState::read_found_file(const VaultEntry& file, const std::string& vault_path) {
  auto opened = VaultRoot::open_for_reading(file);
  if (!opened) {
    // The file can go away between the lookup and the open. That gives none, the same answer as
    // when the lookup finds nothing.
    if (opened.error() == std::errc::no_such_file_or_directory) return std::optional<std::string>();
    return read_failure(opened.error(), vault_path);
  }
  auto bytes = read_open_file(opened->get(), vault_path);
  if (!bytes) return std::move(bytes).error();
  return std::optional<std::string>(std::move(*bytes));
}

Result<std::optional<std::string>> PassState::read_vault_file(const std::string& vault_path) const {
  auto found = find_vault_file(vault_path);
  if (!found) return std::move(found).error();
  if (!found->has_value()) return std::optional<std::string>();
  return read_found_file(**found, vault_path);
}

ExpectedFile PassState::expected_at(const std::string& vault_path) const {
  const auto found = scanned.find(vault_path);
  // A path missing from the scan gives a default ExpectedFile, whose `present` is false. The
  // commit then expects to find nothing there.
  return found == scanned.end() ? ExpectedFile{} : found->second;
}

std::optional<mode_t> PassState::early_flush_mode(const std::string& vault_path,
                                                  std::optional<mode_t> mode_if_new) const {
  if (expected_at(vault_path).present) return std::nullopt;
  // The mask keeps the permission bits alone, so a full st_mode of 0100640 gives 0640. An
  // owner-only file skips this branch and gets its fixed mode, even when 0644 is asked for.
  if (mode_if_new && !is_owner_only_vault_file(vault_path)) return *mode_if_new & 0777;
  return new_vault_file_mode(vault_path);
}

Result<void> PassState::stage_write(const std::string& vault_path, std::vector<std::uint8_t> bytes) {
  const std::optional<mode_t> mode = early_flush_mode(vault_path);
  // `bytes` is passed without a move because the branch without a spool file still needs it
  // afterwards.
  auto spooled = spool.put(bytes, mode);
  if (!spooled) return std::move(spooled).error();
  if (spooled->has_value()) {
    staged_writes.push_back(StagedWrite{absolute(vault_path), {}, **spooled, expected_at(vault_path), std::nullopt, mode});
  } else {
    // No spooled mode is recorded here, since nothing has been flushed yet.
    staged_writes.push_back(StagedWrite{absolute(vault_path), std::move(bytes), {}, expected_at(vault_path)});
  }
  return {};
}

Result<FetchedObject> PassState::fetch_object(const std::string& content_hash, const std::string& legacy_key,
                                              TransferBudget::Share* share) {
  auto file = spool.scratch_file();
  if (!file) return std::move(file).error();
  if (!file->has_value()) {
    std::optional<BodyBudget> within;
    // The budget covers two bytes per content byte here, as the sealed object and its plaintext
    // may both be in memory. The sealed limit is 64 MiB plus 64 KiB plus 4096 bytes, 67,178,496 in
    // all, so incompressible content of the full 64 MiB still fits.
    if (share != nullptr) within.emplace(BodyBudget{transfer_budget, *share, kHeldPerContentByte});
    // Held in memory, an object is never opened past kMaxContentInMemoryBytes: a longer answer is cut off there.
    auto bytes = fetch_blob(engine.store, content_hash, legacy_key, within ? &*within : nullptr, kMaxSealedInMemoryBytes);
    if (!bytes) return std::move(bytes).error();
    return FetchedObject(std::move(*bytes));
  }
  // A streamed fetch takes a fixed 256 KiB whatever the object's size, so the 16 MiB budget has
  // room for 64 of them at once.
  if (share != nullptr) transfer_budget.acquire(*share, kStreamedTransferBytes, engine.store.cancel_signal());
  FetchedObjectWriter writer((*file)->get(), spool.folder_path(), [this](std::uint64_t bytes) { return spool.claim(bytes); });
  // An answer that announces more than the disk can spare is refused before its first byte is written.
  const auto admit = [&](std::optional<std::uint64_t> announced) -> Result<void> {
    // Without an announced length there is nothing to compare, and the limit is then the spool
    // claim the writer makes as bytes arrive.
    if (!announced) return {};
    auto room = spool.room();
    if (!room) return std::move(room).error();
    if (*announced <= *room) return {};
    return SyncError::store("the answer for content " + quoted_value(content_hash) + " announces " +
                            std::to_string(*announced) + " bytes, more than the " + std::to_string(*room) +
                            " bytes the vault's disk can spare");
  };
  const BodyDestination to_file{[&] { return writer.restart(); },
                                [&](std::span<const std::uint8_t> bytes) { return writer.take(bytes); }, admit};
  auto fetched = fetch_blob_into(engine.store, content_hash, legacy_key, to_file);
  if (!fetched) return std::move(fetched).error();
  // The size handed on is the count of bytes written, not the announced length, which may be
  // absent.
  return FetchedObject(std::move(**file), writer.written(), spool.folder_path());
}

Result<void> PassState::stage_sealed_write(const std::string& vault_path, const FetchedObject& sealed) {
  auto write = sealed_write(vault_path, sealed);
  if (!write) return std::move(write).error();
  staged_writes.push_back(std::move(*write));
  return {};
}

Result<StagedWrite> PassState::sealed_write(const std::string& vault_path, const FetchedObject& sealed,
                                            std::optional<mode_t> mode_if_new) {
  const std::optional<mode_t> mode = early_flush_mode(vault_path, mode_if_new);
  // The plaintext goes from the opening straight into the sink, so the 64 MiB limit does not apply
  // on this path. It applies to the in-memory fallback below.
  auto spooled = spool.put_from([&](const ByteSink& sink) { return sealed.open_into(engine.master_key, sink); }, mode);
  if (!spooled) return std::move(spooled).error();
  if (spooled->has_value())
    return StagedWrite{absolute(vault_path), {}, **spooled, expected_at(vault_path), mode_if_new, mode};
  auto plaintext = open_in_memory(vault_path, sealed);
  if (!plaintext) return std::move(plaintext).error();
  return StagedWrite{absolute(vault_path), std::move(*plaintext), {}, expected_at(vault_path), mode_if_new};
}

Result<std::vector<std::uint8_t>> PassState::open_in_memory(const std::string& vault_path,
                                                            const FetchedObject& sealed) const {
  return sealed.open_at_most(
      engine.master_key, kMaxContentInMemoryBytes,
      SyncError::crypto("content of " + quoted_value(vault_path) + " opens to more than 64 MiB"));
}

void PassState::file_entry(std::string key, ManifestEntry entry) {
  const auto [it, inserted] = new_manifest.files.emplace(std::move(key), std::move(entry));
  // emplace leaves an existing entry under the key untouched. Indexing the new path in that case
  // would list an entry that the manifest does not hold.
  if (inserted && new_paths_) new_paths_->add(it->first, it->second);
}

std::optional<ManifestEntry> PassState::drop_entry(const std::string& key) {
  const auto it = new_manifest.files.find(key);
  if (it == new_manifest.files.end()) return std::nullopt;
  // The index is updated first because it needs the key and the entry's path, which the move and
  // the erase below take away.
  if (new_paths_) new_paths_->remove(it->first, it->second);
  ManifestEntry entry = std::move(it->second);
  new_manifest.files.erase(it);
  return entry;
}

std::optional<std::string> PassState::repath_entry(const std::string& key, std::string path) {
  const auto it = new_manifest.files.find(key);
  if (it == new_manifest.files.end()) return std::nullopt;
  // The index finds an entry by its path, so the entry leaves the index under the old path before
  // the exchange and returns under the new one after it.
  if (new_paths_) new_paths_->remove(it->first, it->second);
  std::string former = std::exchange(it->second.path, std::move(path));
  if (new_paths_) new_paths_->add(it->first, it->second);
  return former;
}

const std::string* PassState::first_new_key_at(std::string_view path) {
  // An index built now already includes the edits made so far. Later edits reach it through the
  // three editing methods, so changing `new_manifest.files` directly would leave it stale.
  if (!new_paths_) new_paths_.emplace(new_manifest);
  return new_paths_->first_key_at(path);
}

const std::string* PassState::first_base_key_at(std::string_view path) {
  if (!base_paths_) base_paths_.emplace(base_manifest);
  return base_paths_->first_key_at(path);
}

Result<VaultWriter*> PassState::vault_writer() {
  if (!writer) {
    auto opened = VaultWriter::open(engine.vault);
    if (!opened) return std::move(opened).error();
    writer.emplace(std::move(*opened));
  }
  return &*writer;
}

Result<bool> PassState::hold_if_blocked(const std::string& vault_path) {
  auto opened = vault_writer();
  if (!opened) return std::move(opened).error();
  auto obstacle = (*opened)->obstacle_to(vault_path);
  if (!obstacle) return std::move(obstacle).error();
  if (obstacle->kind == WriteObstacle::None) return false;
  // A link has its own message, so it is recorded without report_held, which would print a second
  // line.
  if (obstacle->kind == WriteObstacle::Link) {
    std::fprintf(stderr, "[sync] not applying a remote change through a symbolic link: %s\n",
                 quoted_value(vault_path).c_str());
    record_held(vault_path, held_write_error(*obstacle));
  } else {
    report_held(vault_path, held_write_error(*obstacle));
  }
  return true;
}

const std::string& PassState::aside_of(const std::string& file, const std::string& label) {
  // The first call for a file settles the name, and later labels are ignored. Entries of two
  // devices below the same file therefore end up under one name.
  if (const auto found = aside_names_.find(file); found != aside_names_.end()) return found->second;
  // Taken: a name that an entry of the manifest lies at or below, or that anything stands under here.
  const auto taken = [&](const std::string& candidate) {
    const std::string folder = candidate + "/";
    for (const auto& [_, entry] : new_manifest.files)
      if (entry.path == candidate || entry.path.starts_with(folder)) return true;
    auto exists = local_path_exists(absolute(candidate));
    // A candidate that cannot be examined counts as taken, so an unreadable place is never
    // mistaken for a free one.
    return !exists || *exists;
  };
  return aside_names_.emplace(file, unique_conflict_copy_path(file, label, taken)).first->second;
}

Result<std::optional<std::string>> PassState::destination_of(const std::string& key, const std::string& vault_path) {
  auto opened = vault_writer();
  if (!opened) return std::move(opened).error();
  auto obstacle = (*opened)->obstacle_to(vault_path);
  if (!obstacle) return std::move(obstacle).error();
  // What the plan removes here goes before the file is written.
  if ((obstacle->kind == WriteObstacle::Folder || obstacle->kind == WriteObstacle::NotAFolder) &&
      cleared_ways.contains(obstacle->at.generic_string()))
    return std::optional<std::string>(vault_path);
  // A file above the path that the bucket lists as a file too.
  std::string file_above;
  if (obstacle->kind == WriteObstacle::NotAFolder && first_new_key_at(obstacle->at.generic_string()) != nullptr) {
    file_above = obstacle->at.generic_string();
  } else if (obstacle->kind == WriteObstacle::None) {
    // Nothing blocks the path on disk yet, but the plan may be about to write a file where one of
    // its folders would go.
    if (const auto found = below_written_files.find(vault_path); found != below_written_files.end())
      file_above = found->second;
  }
  if (file_above.empty()) {
    auto blocked = hold_if_blocked(vault_path);
    if (!blocked) return std::move(blocked).error();
    return *blocked ? std::nullopt : std::optional<std::string>(vault_path);
  }

  const auto entry = new_manifest.files.find(key);
  const std::string& aside = aside_of(file_above, entry == new_manifest.files.end() ? "" : entry->second.device_id);
  // The part below the file is kept. With file `a/b.md`, path `a/b.md/c.md` and aside name
  // `a/x.md`, the entry moves to `a/x.md/c.md`.
  const std::string moved = aside.empty() ? std::string() : aside + vault_path.substr(file_above.size());
  // This check comes before the manifest edit, so an entry that has no usable place keeps its path
  // and is held there.
  if (!is_safe_relative_path(moved)) {
    report_held(vault_path, held_write_error({WriteObstacle::NotAFolder, file_above}));
    return std::optional<std::string>();
  }
  if (const auto former = repath_entry(key, moved)) {
    const unsigned from = manifest_shard_index(*former), to = manifest_shard_index(moved);
    // A move within one shard needs no write order, because a single write both removes the old
    // path and adds the new one.
    if (from != to) shard_moves.emplace_back(from, to);
    // Both shards are marked: the former one has to lose the entry and the new one has to list it.
    mark(*former);
    mark(moved);
  }
  std::fprintf(stderr, "[sync] a remote file below %s, which is a file here, goes aside to %s\n",
               quoted_value(file_above).c_str(), quoted_value(moved).c_str());
  // The new place can be blocked too. The entry has already moved by then, so the path held is
  // `moved` and not `vault_path`.
  auto blocked = hold_if_blocked(moved);
  if (!blocked) return std::move(blocked).error();
  return *blocked ? std::nullopt : std::optional<std::string>(moved);
}

void PassState::report_held(const std::string& vault_path, const SyncError& why) {
  std::fprintf(stderr, "[sync] not applying the remote change of %s: %s\n", quoted_value(vault_path).c_str(),
               why.display().c_str());
  record_held(vault_path, why);
}

void PassState::record_held(const std::string& vault_path, const SyncError& why) {
  // The hold makes the commit keep the base entry, while the record below carries the reason into
  // the pass's result.
  held.hold(vault_path);
  result.held.push_back(HeldPathRecord{vault_path, why.display()});
}

void PassState::hold_vanished(const std::string& vault_path) {
  // No record is added to the result here, so a vanished file shows up on standard error but not
  // among the reported held paths.
  held.hold(vault_path);
  std::fprintf(stderr, "[sync] keeping the last synced state of a file that went away during the pass: %s\n",
               vault_path.c_str());
}

}  // namespace vault_sync
