#pragma once
// Which of the eight manifest shards an entry lives in. Every device must compute the same shard for the same
// path, in every process and build, so the hash is fixed (SipHash-1-3 under an all-zero key). Pure; safe on any
// thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "records/manifest.h"

namespace vault_sync {

inline constexpr unsigned kManifestShardCount = 8;

// 0 to 7: every "\" becomes "/", the UTF-8 bytes followed by one 0xFF byte are hashed, the low three bits of
// the 64-bit hash are the shard. "notes/a.md" gives 5.
unsigned manifest_shard_index(std::string_view path);
inline unsigned shard_for_path(std::string_view path) { return manifest_shard_index(path); }

// "manifests/m<n>".
std::string manifest_shard_key(unsigned shard);

// Copies of the entries (under their map keys) whose own `path` falls into `shard`.
Manifest manifest_shard_entries(const Manifest& manifest, unsigned shard);

}  // namespace vault_sync
