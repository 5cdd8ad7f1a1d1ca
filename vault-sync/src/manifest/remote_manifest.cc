#include "manifest/remote_manifest.h"

#include "crypto/blob.h"
#include "store/object_requests.h"

namespace vault_sync {

Result<std::vector<std::uint8_t>> encode_manifest_shard(const Manifest& manifest, unsigned shard, MasterKeyView key) {
  const std::string plaintext = serialize_manifest(manifest_shard_entries(manifest, shard));
  return encrypt_blob(key, std::span(reinterpret_cast<const std::uint8_t*>(plaintext.data()), plaintext.size()));
}

Result<std::optional<Manifest>> load_manifest(const R2Store& store, MasterKeyView key) {
  Manifest merged;
  bool found = false;
  for (unsigned n = 0; n < kManifestShardCount; ++n) {
    auto body = get_object(store, manifest_shard_key(n));
    if (!body) {
      if (body.error().kind() == SyncError::NotFound) continue;
      return std::move(body).error();
    }
    auto plaintext = decrypt_blob_at_most(
        key, *body, kMaxShardPlaintextBytes,
        SyncError::manifest("shard " + manifest_shard_key(n) + " opens to more than 64 MiB"));
    if (!plaintext) return std::move(plaintext).error();
    auto shard = manifest_from_json(
        std::string_view(reinterpret_cast<const char*>(plaintext->data()), plaintext->size()));
    if (!shard) return SyncError::json(std::move(shard).error());
    found = true;
    for (auto& [map_key, entry] : shard->files) merged.files.insert_or_assign(map_key, std::move(entry));
  }
  if (!found) return std::optional<Manifest>();
  return std::optional<Manifest>(std::move(merged));
}

Result<ShardEtagMap> head_manifest_shards(const R2Store& store) {
  ShardEtagMap etags;
  for (unsigned n = 0; n < kManifestShardCount; ++n) {
    const std::string key = manifest_shard_key(n);
    auto head = head_object(store, key);
    if (!head) return std::move(head).error();
    if (head->has_value()) etags.emplace(key, **head);
  }
  return etags;
}

}  // namespace vault_sync
