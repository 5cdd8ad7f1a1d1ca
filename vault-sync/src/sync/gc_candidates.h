#pragma once
// Deciding which objects of a full bucket listing garbage collection may delete. Pure functions; thread-safe.

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "records/manifest.h"
#include "store/listing.h"

namespace vault_sync {

// Adds "content/<content_hash>" (the hash exactly as stored, "sha256:" prefix included) for every entry of `files`
// to `keys`. Entries sharing a hash add one key. Never fails.
void referenced_content_keys(const std::unordered_map<std::string, ManifestEntry>& files,
                             std::unordered_set<std::string>& keys);

// The objects of `listing` garbage collection deletes, in listing order, judged by key alone (bytewise): the marker
// of an entry with missing content ("manifests/unfetchable/…") is selected unless `legacy_keys` (the manifest's map
// keys) holds its entry's key; any other key under "manifests/" is never selected; a key under "content/" is
// selected unless `content_keys` holds it; any other key is selected unless `legacy_keys` holds it. Never fails.
std::vector<ListedObject> select_gc_candidates(std::vector<ListedObject> listing,
                                               const std::unordered_set<std::string>& content_keys,
                                               const std::unordered_set<std::string>& legacy_keys);

// A content object this young may belong to a pass of another device that has stored its content but not yet
// written the manifest shards naming it; collecting it would lose that note on every device.
inline constexpr std::chrono::seconds kGcMinimumContentAge = std::chrono::hours(1);

// Whether a pass may name a content object it found stored, `age` old (none: unknown), without writing it again,
// when garbage collection spares content younger than `minimum_age`: only while at least half of that age is left,
// so that the pass has written the shards that name the object long before any collection may take it. An older
// object, or one of unknown age, is written again, which makes it new. Never fails.
bool may_reuse_stored_content(std::optional<std::chrono::seconds> age, std::chrono::seconds minimum_age);

// `candidates` without the content objects (keys under "content/") and the markers of entries with missing content
// that were younger than `minimum_age` when listed, or whose age the listing could not tell: a pass may have stored
// them and not yet written the shards that name them. Other objects stay candidates; the order is kept. Never
// fails.
std::vector<ListedObject> without_fresh_content(std::vector<ListedObject> candidates,
                                                std::chrono::seconds minimum_age);

}  // namespace vault_sync
