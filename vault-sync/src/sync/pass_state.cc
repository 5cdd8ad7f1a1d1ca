#include "sync/pass_state.h"

#include <cstdio>

#include "crypto/blob.h"
#include "manifest/shard_index.h"

namespace vault_sync {

void PassState::mark(const std::string& path) { changed_shards.insert(manifest_shard_index(path)); }

ExpectedFile PassState::expected_at(const std::string& vault_path) const {
  const auto found = scanned.find(vault_path);
  return found == scanned.end() ? ExpectedFile{} : found->second;
}

Result<void> PassState::stage_write(const std::string& vault_path, std::vector<std::uint8_t> bytes) {
  auto spooled = spool.put(bytes);
  if (!spooled) return std::move(spooled).error();
  if (spooled->has_value()) {
    staged_writes.push_back(StagedWrite{absolute(vault_path), {}, **spooled, expected_at(vault_path)});
  } else {
    staged_writes.push_back(StagedWrite{absolute(vault_path), std::move(bytes), {}, expected_at(vault_path)});
  }
  return {};
}

Result<void> PassState::stage_sealed_write(const std::string& vault_path, std::span<const std::uint8_t> sealed) {
  auto write = sealed_write(vault_path, sealed);
  if (!write) return std::move(write).error();
  staged_writes.push_back(std::move(*write));
  return {};
}

Result<StagedWrite> PassState::sealed_write(const std::string& vault_path, std::span<const std::uint8_t> sealed) {
  auto spooled = spool.put_from(
      [&](const ByteSink& sink) { return decrypt_blob_into(engine.master_key, sealed, sink); });
  if (!spooled) return std::move(spooled).error();
  if (spooled->has_value()) return StagedWrite{absolute(vault_path), {}, **spooled, expected_at(vault_path)};
  auto plaintext = open_in_memory(vault_path, sealed);
  if (!plaintext) return std::move(plaintext).error();
  return StagedWrite{absolute(vault_path), std::move(*plaintext), {}, expected_at(vault_path)};
}

Result<std::vector<std::uint8_t>> PassState::open_in_memory(const std::string& vault_path,
                                                            std::span<const std::uint8_t> sealed) const {
  return decrypt_blob_at_most(engine.master_key, sealed, kMaxContentInMemoryBytes,
                              SyncError::crypto("content of " + vault_path + " opens to more than 64 MiB"));
}

void PassState::file_entry(std::string key, ManifestEntry entry) {
  const auto [it, inserted] = new_manifest.files.emplace(std::move(key), std::move(entry));
  if (inserted && new_paths_) new_paths_->add(it->first, it->second);
}

std::optional<ManifestEntry> PassState::drop_entry(const std::string& key) {
  const auto it = new_manifest.files.find(key);
  if (it == new_manifest.files.end()) return std::nullopt;
  if (new_paths_) new_paths_->remove(it->first, it->second);
  ManifestEntry entry = std::move(it->second);
  new_manifest.files.erase(it);
  return entry;
}

std::optional<std::string> PassState::repath_entry(const std::string& key, std::string path) {
  const auto it = new_manifest.files.find(key);
  if (it == new_manifest.files.end()) return std::nullopt;
  if (new_paths_) new_paths_->remove(it->first, it->second);
  std::string former = std::exchange(it->second.path, std::move(path));
  if (new_paths_) new_paths_->add(it->first, it->second);
  return former;
}

const std::string* PassState::first_new_key_at(std::string_view path) {
  if (!new_paths_) new_paths_.emplace(new_manifest);
  return new_paths_->first_key_at(path);
}

const std::string* PassState::first_base_key_at(std::string_view path) {
  if (!base_paths_) base_paths_.emplace(base_manifest);
  return base_paths_->first_key_at(path);
}

Result<bool> PassState::hold_if_linked(const std::string& vault_path) {
  if (!writer) {
    auto opened = VaultWriter::open(engine.vault);
    if (!opened) return std::move(opened).error();
    writer.emplace(std::move(*opened));
  }
  auto linked = writer->runs_through_link(vault_path);
  if (!linked || !*linked) return linked;
  held.hold(vault_path);
  std::fprintf(stderr, "[sync] not applying a remote change through a symbolic link: %s\n", vault_path.c_str());
  return true;
}

void PassState::hold_vanished(const std::string& vault_path) {
  held.hold(vault_path);
  std::fprintf(stderr, "[sync] keeping the last synced state of a file that went away during the pass: %s\n",
               vault_path.c_str());
}

}  // namespace vault_sync
