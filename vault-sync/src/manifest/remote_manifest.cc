#include "manifest/remote_manifest.h"

#include <array>
#include <atomic>
#include <functional>
#include <unordered_set>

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
Result<bool> read_shards(const R2Store& store, MasterKeyView key, const std::function<void(Manifest)>& take) {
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
    take(std::move(*shard));
  }
  return found;
}

// The bucket's manifest as it is read against a pass's base: which base entries it holds unchanged (same key, equal
// entry), and its other entries. A key met again in a later shard takes that shard's entry, as in a merged read.
class ComparedShards {
 public:
  explicit ComparedShards(const Manifest& base) : base_(base) { unchanged_.reserve(base.files.size()); }

  void take(Manifest shard) {
    for (auto& [map_key, entry] : shard.files) {
      const auto in_base = base_.files.find(map_key);
      if (in_base != base_.files.end() && in_base->second == entry) {
        unchanged_.insert(&in_base->first);
        others_.files.erase(map_key);
      } else {
        if (in_base != base_.files.end()) unchanged_.erase(&in_base->first);
        others_.files.insert_or_assign(map_key, std::move(entry));
      }
    }
  }

  RemoteManifest result() && {
    if (others_.files.empty() && unchanged_.size() == base_.files.size()) return RemoteManifest{true, Manifest{}};
    Manifest whole = std::move(others_);
    whole.files.reserve(whole.files.size() + unchanged_.size());
    for (const std::string* map_key : unchanged_) whole.files.emplace(*map_key, base_.files.at(*map_key));
    return RemoteManifest{false, std::move(whole)};
  }

 private:
  const Manifest& base_;
  std::unordered_set<const std::string*> unchanged_;  // keys of `base_`, which keeps them in place
  Manifest others_;
};

}  // namespace

Result<std::optional<Manifest>> load_manifest(const R2Store& store, MasterKeyView key) {
  Manifest merged;
  auto found = read_shards(store, key, [&](Manifest shard) {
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
  auto found = read_shards(store, key, [&](Manifest shard) { compared.take(std::move(shard)); });
  if (!found) return std::move(found).error();
  if (!*found) return std::optional<RemoteManifest>();
  return std::optional<RemoteManifest>(std::move(compared).result());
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
