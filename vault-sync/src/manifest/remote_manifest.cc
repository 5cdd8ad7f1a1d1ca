#include "manifest/remote_manifest.h"

#include <array>
#include <atomic>
#include <functional>
#include <unordered_map>

#include "crypto/blob.h"
#include "store/concurrent_requests.h"
#include "store/object_requests.h"
#include "store/transfer_budget.h"

namespace vault_sync {

Result<std::vector<std::uint8_t>> encode_manifest_shard(const Manifest& manifest, unsigned shard, MasterKeyView key) {
  const std::string plaintext = serialize_manifest(manifest_shard_entries(manifest, shard));
  return encrypt_blob(key, std::span(reinterpret_cast<const std::uint8_t*>(plaintext.data()), plaintext.size()));
}

namespace {

// The answers to one request per shard, sent together; each slot is written by its own request.
template <class Answer>
using ShardAnswers = std::array<std::optional<Result<Answer>>, kManifestShardCount>;

template <class Answer>
ShardAnswers<Answer> ask_every_shard(const R2Store& store,
                                     const std::function<Result<Answer>(const std::string& key, unsigned n)>& ask) {
  ShardAnswers<Answer> answers;
  // Every answer is kept, failures included, and read in shard order afterwards: the outcome is the one of
  // asking shard after shard.
  (void)run_concurrently(kManifestShardCount, store.requests_in_flight(), [&](std::size_t n) -> Result<void> {
    answers[n].emplace(ask(manifest_shard_key(static_cast<unsigned>(n)), static_cast<unsigned>(n)));
    return {};
  });
  return answers;
}

// Reads shards 0 to 7 and hands each shard that exists, parsed, to `take` in shard order. True when at least one
// shard exists. The failures are those of `load_manifest`.
Result<bool> read_shards(const R2Store& store, MasterKeyView key, const std::function<void(unsigned, Manifest)>& take) {
  // The shard bodies held at once share one budget; one body alone may still reach its own limit. A body that
  // does not fit beside the others is never waited for: the shards that arrived finished their requests, but
  // they hold their bodies until their turn below, so a wait could last for ever. It is left for its turn.
  TransferBudget budget(kMaxResponseBodyBytes);
  std::array<TransferBudget::Share, kManifestShardCount> shares;
  std::array<std::atomic<bool>, kManifestShardCount> refused{};
  ShardAnswers<ObjectBytes> bodies =
      ask_every_shard<ObjectBytes>(store, [&](const std::string& shard_key, unsigned n) {
        return get_object(store, shard_key, kMaxResponseBodyBytes, [&, n](std::size_t size) {
          if (budget.try_grow(shares[n], size)) return true;
          refused[n] = true;
          return false;
        });
      });

  bool found = false;
  bool one_at_a_time = false;
  for (unsigned n = 0; n < kManifestShardCount; ++n) {
    if (refused[n] && !one_at_a_time) {
      // From this shard on, as a sequential read would: every later body is dropped (and asked for again in its
      // turn), so that this one is read alone, within its own limit.
      one_at_a_time = true;
      for (unsigned later = n; later < kManifestShardCount; ++later) {
        bodies[later].reset();
        shares[later].release();
      }
    }
    Result<ObjectBytes> body =
        one_at_a_time ? get_object(store, manifest_shard_key(n)) : std::move(*bodies[n]);
    bodies[n].reset();
    if (!body) {
      if (body.error().kind() == SyncError::NotFound) continue;
      return std::move(body).error();
    }
    auto plaintext = decrypt_blob_at_most(
        key, *body, kMaxShardPlaintextBytes,
        SyncError::manifest("shard " + manifest_shard_key(n) + " opens to more than 64 MiB"));
    body = ObjectBytes();
    shares[n].release();
    if (!plaintext) return std::move(plaintext).error();
    auto shard = manifest_from_json(
        std::string_view(reinterpret_cast<const char*>(plaintext->data()), plaintext->size()));
    if (!shard) return SyncError::json(std::move(shard).error());
    plaintext = std::vector<std::uint8_t>();
    found = true;
    take(n, std::move(*shard));
  }
  return found;
}

// The bucket's manifest as it is read against a pass's base, shard by shard: a shard that holds exactly the base's
// entries of that shard is dropped as it is read, the entries of the others are kept (a key met again in a later
// shard takes that shard's entry, as in a merged read).
class ComparedShards {
 public:
  explicit ComparedShards(const Manifest& base) : base_(base) {
    for (const auto& [_, entry] : base.files) ++base_counts_[manifest_shard_index(entry.path)];
  }

  void take(unsigned n, Manifest shard) {
    read_[n] = true;
    if (holds_base_shard(n, shard)) {
      result_.shard_is_base[n] = true;
      return;
    }
    for (auto& [map_key, entry] : shard.files) {
      // A base entry filed elsewhere (moved to another shard, or listed twice by a commit cut short): which shard
      // it came from decides, should that other shard be the base's.
      if (const auto in_base = base_.files.find(map_key);
          in_base != base_.files.end() && manifest_shard_index(in_base->second.path) != n)
        moved_from_[map_key] = n;
      result_.others.files.insert_or_assign(map_key, std::move(entry));
    }
  }

  RemoteManifest result() && {
    // A shard not read holds nothing: it is the base's where the base has nothing in it.
    for (unsigned n = 0; n < kManifestShardCount; ++n)
      if (!read_[n]) result_.shard_is_base[n] = base_counts_[n] == 0;
    if (keys_in_base_shards()) make_whole();
    result_.same_as_base = equals_base();
    return std::move(result_);
  }

 private:
  bool holds_base_shard(unsigned n, const Manifest& shard) const {
    if (shard.files.size() != base_counts_[n]) return false;
    for (const auto& [map_key, entry] : shard.files) {
      const auto in_base = base_.files.find(map_key);
      if (in_base == base_.files.end() || !(in_base->second == entry) || manifest_shard_index(entry.path) != n)
        return false;
    }
    return true;
  }

  bool in_base_shard(const ManifestEntry& base_entry) const {
    return result_.shard_is_base[manifest_shard_index(base_entry.path)];
  }

  // Whether a kept entry's key is also in a shard that is the base's (then the two sides overlap).
  bool keys_in_base_shards() const {
    for (const auto& [map_key, shard] : moved_from_)
      if (const auto in_base = base_.files.find(map_key); in_base_shard(in_base->second)) return true;
    return false;
  }

  // Where a key is in a shard of the base's and in another one, the merged read's rule picks its entry; then every
  // entry is kept and no shard counts as the base's, so that the two sides never overlap.
  void make_whole() {
    Manifest& others = result_.others;
    for (const auto& [map_key, shard] : moved_from_) {
      const auto& in_base = *base_.files.find(map_key);
      const unsigned base_shard = manifest_shard_index(in_base.second.path);
      if (result_.shard_is_base[base_shard] && base_shard > shard) others.files.insert_or_assign(map_key, in_base.second);
    }
    for (const auto& [map_key, entry] : base_.files)
      if (in_base_shard(entry)) others.files.emplace(map_key, entry);
    result_.shard_is_base.fill(false);
  }

  bool equals_base() const {
    std::size_t in_base_shards = 0;
    for (unsigned n = 0; n < kManifestShardCount; ++n)
      if (result_.shard_is_base[n]) in_base_shards += base_counts_[n];
    if (in_base_shards + result_.others.files.size() != base_.files.size()) return false;
    for (const auto& [map_key, entry] : result_.others.files) {
      const auto in_base = base_.files.find(map_key);
      if (in_base == base_.files.end() || !(in_base->second == entry)) return false;
    }
    return true;
  }

  const Manifest& base_;
  std::array<std::size_t, kManifestShardCount> base_counts_{};
  std::array<bool, kManifestShardCount> read_{};
  // Kept keys whose base entry lies in another shard, with the (last) shard that listed them.
  std::unordered_map<std::string, unsigned> moved_from_;
  RemoteManifest result_;
};

}  // namespace

Result<std::optional<Manifest>> load_manifest(const R2Store& store, MasterKeyView key) {
  Manifest merged;
  auto found = read_shards(store, key, [&](unsigned, Manifest shard) {
    if (merged.files.empty()) {
      merged = std::move(shard);
    } else {
      for (auto& [map_key, entry] : shard.files) merged.files.insert_or_assign(map_key, std::move(entry));
    }
  });
  if (!found) return std::move(found).error();
  if (!*found) return std::optional<Manifest>();
  return std::optional<Manifest>(std::move(merged));
}

Result<std::optional<RemoteManifest>> load_manifest_against(const R2Store& store, MasterKeyView key,
                                                            const Manifest& base) {
  ComparedShards compared(base);
  auto found = read_shards(store, key, [&](unsigned n, Manifest shard) { compared.take(n, std::move(shard)); });
  if (!found) return std::move(found).error();
  if (!*found) return std::optional<RemoteManifest>();
  return std::optional<RemoteManifest>(std::move(compared).result());
}

std::vector<ManifestEntryRef> remote_entries(const Manifest& base, const RemoteManifest& remote) {
  std::vector<ManifestEntryRef> entries;
  entries.reserve(remote.others.files.size() + base.files.size());
  for (const auto& [map_key, entry] : base.files)
    if (remote.shard_is_base[manifest_shard_index(entry.path)]) entries.push_back({&map_key, &entry});
  for (const auto& [map_key, entry] : remote.others.files) entries.push_back({&map_key, &entry});
  return entries;
}

Manifest whole_remote(Manifest base, RemoteManifest remote) {
  std::erase_if(base.files, [&](const auto& item) { return !remote.shard_is_base[manifest_shard_index(item.second.path)]; });
  if (base.files.empty()) return std::move(remote.others);
  base.files.merge(remote.others.files);  // the keys never overlap: every node moves over
  return base;
}

Result<ShardEtagMap> head_manifest_shards(const R2Store& store) {
  ShardAnswers<std::optional<std::string>> heads = ask_every_shard<std::optional<std::string>>(
      store, [&](const std::string& shard_key, unsigned) { return head_object(store, shard_key); });
  ShardEtagMap etags;
  for (unsigned n = 0; n < kManifestShardCount; ++n) {
    auto& head = *heads[n];
    if (!head) return std::move(head).error();
    if (head->has_value()) etags.emplace(manifest_shard_key(n), std::move(**head));
  }
  return etags;
}

}  // namespace vault_sync
