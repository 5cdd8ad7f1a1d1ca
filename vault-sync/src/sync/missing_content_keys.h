#pragma once
// The bucket keys of manifest entries whose content object is missing (`unfetchable_content.h`): the map key such
// an entry is filed under, and the key of its marker, an empty object whose age on the bucket's clock tells how long
// the content has been missing. The marker lies under "manifests/", which a clean-up of a client that knows nothing
// of markers never deletes, and which no client's fetch ever asks for as an older per-entry object. Pure functions;
// any thread.

#include <string>
#include <string_view>

namespace vault_sync {

// The prefix of the map keys of entries whose content is missing: "unfetchable/<uuid>".
inline constexpr std::string_view kUnfetchableKeyPrefix = "unfetchable/";
// The prefix of their markers: "manifests/unfetchable/<uuid>".
inline constexpr std::string_view kMissingMarkerPrefix = "manifests/unfetchable/";

inline bool is_unfetchable_key(std::string_view key) { return key.starts_with(kUnfetchableKeyPrefix); }

// The marker of the entry filed under `flagged`.
inline std::string missing_marker_key(std::string_view flagged) { return "manifests/" + std::string(flagged); }

// The entry key whose marker `marker` is (`marker` starts with kMissingMarkerPrefix).
inline std::string_view flagged_key_of_marker(std::string_view marker) {
  return marker.substr(kMissingMarkerPrefix.size() - kUnfetchableKeyPrefix.size());
}

}  // namespace vault_sync
