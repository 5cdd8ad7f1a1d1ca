#pragma once
// The remote manifest lives in the bucket as eight encrypted shard objects, "manifests/m0" to "manifests/m7"; an
// entry belongs to the shard that `manifest_shard_index` gives for its `path` (never its map key). This file reads
// the shards back into one manifest, reads their etags, and encodes one shard for the compare-and-swap write of a
// pass's commit. The eight requests of a read go out together (as many at once as the store allows) and their
// answers are taken in shard order, so the outcome, failures included, is that of asking shard after shard. The
// bodies held at once stay within kMaxResponseBodyBytes together: a body that does not fit beside the others is
// dropped, and from its shard on the shards are asked for again one at a time, so a read never waits on another.
// Otherwise each request is made once (no retry); nothing here locks: callers hold the sync lock; between devices
// the shard puts' preconditions are the guard.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

#include "crypto/secret_bytes.h"
#include "manifest/shard_index.h"
#include "records/manifest.h"
#include "records/result.h"
#include "store/r2_store.h"

namespace vault_sync {

// Shard object key -> etag (quotes removed; empty when the store sent none), one entry per shard that exists.
using ShardEtagMap = std::unordered_map<std::string, std::string>;

// The stored body of shard `shard` of `manifest`: its entries as the compact JSON form of a Manifest, sealed with
// `encrypt_blob`. A shard without entries encodes an empty "files" object. Failure: the sealing's SyncError::Crypto.
Result<std::vector<std::uint8_t>> encode_manifest_shard(const Manifest& manifest, unsigned shard, MasterKeyView key);

// The most a shard's plaintext may hold: far above what a vault of a million files needs, and a bound on the
// memory a hostile shard (a small object that decompresses to gigabytes) can take.
inline constexpr std::size_t kMaxShardPlaintextBytes = 64 * 1024 * 1024;

// Reads shards 0 to 7 and merges their entries; for one map key found in two shards the higher shard wins.
// Returns no manifest when not one shard object exists, and a present (possibly empty) manifest otherwise; a
// missing shard counts as empty. Failures end the read at once, nothing partial is returned: the first GET error
// other than 404 (SyncError::Store, also for an answer body over kMaxResponseBodyBytes), a shard that does not
// open (SyncError::Crypto), a shard whose plaintext exceeds kMaxShardPlaintextBytes (SyncError::Manifest
// "shard manifests/m<n> opens to more than 64 MiB"), a shard that is not a manifest (SyncError::Json).
Result<std::optional<Manifest>> load_manifest(const R2Store& store, MasterKeyView key);

// What `load_manifest_against` read: the bucket's manifest told as the base it was read against, shard by shard.
// A shard that holds exactly the base's entries of that shard (those whose path falls into it: the same keys, equal
// entries) is the base's and is not held again; the entries of the other shards are. The bucket's manifest is the
// base's entries in the shards that are the base's, together with `others` (no key is in both).
struct RemoteManifest {
  std::array<bool, kManifestShardCount> shard_is_base{};
  // The entries of the shards that are not the base's, merged as `load_manifest` merges shards.
  Manifest others;
  // The bucket's manifest equals the base (the same entries under the same keys, none more), however its entries
  // are spread over the shards.
  bool same_as_base = false;
};

// One entry of a manifest held elsewhere: its map key and entry.
struct ManifestEntryRef {
  const std::string* key;
  const ManifestEntry* entry;
};

// `load_manifest` for a caller that holds the manifest the bucket had when it last looked (a pass's base): each
// shard is compared with `base` as it is read, so that of the bucket's manifest only the shards that changed since
// are held beside the base (at many files, a large share of a pass's memory). The same requests and failures as
// `load_manifest`; absent when not one shard object exists.
Result<std::optional<RemoteManifest>> load_manifest_against(const R2Store& store, MasterKeyView key,
                                                            const Manifest& base);

// The entries of the bucket's manifest that `remote` tells against `base`, each once, pointing into the two (which
// must outlive the result and not change meanwhile).
std::vector<ManifestEntryRef> remote_entries(const Manifest& base, const RemoteManifest& remote);

// The bucket's manifest that `remote` tells against `base`, made whole from the two: `base`'s entries in the shards
// that are the base's, and `remote.others`.
Manifest whole_remote(Manifest base, RemoteManifest remote);

// HEADs shards 0 to 7 and maps the key of each existing shard to its etag. The first failing HEAD ends the call
// with its SyncError::Store; a 404 only leaves the shard out.
Result<ShardEtagMap> head_manifest_shards(const R2Store& store);

}  // namespace vault_sync
