#pragma once
// Manifest entries whose content object is gone from the bucket. A content object can go while an entry still
// names it (a clean-up on another device, or a pass of another device that removed what it took for the last
// entry naming it, racing a pass that named it anew). Such an entry is never dropped for that: to every other
// device a dropped entry reads as the file's deletion, and the device that made the file would delete it. The
// device that cannot fetch it tells the user, leaves its own file alone, and files the entry under a key that says
// the content is missing ("unfetchable/<uuid>"); an empty marker object, "manifests/" followed by that key, tells
// by its age on the bucket's clock how long the content has been missing (under "manifests/", which no clean-up of
// a client that knows nothing of markers ever deletes, and which no older client's fetch asks for). A device
// holding those bytes stores them again and files the entry under a fresh key once more (which ends the matter for
// every device). The entry's fields stay as they were.
//
// Once it has been missing for `lost_content_age` and no device has stored it again, the content is lost: a device
// that has a file at that path (its own copy, kept meanwhile, or one the user wrote since) uploads it in its place,
// and a device without one says the content is lost. Internal to a pass.

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "manifest/remote_manifest.h"
#include "records/local_file_entry.h"
#include "records/manifest.h"
#include "records/result.h"
#include "sync/missing_content_keys.h"
#include "sync/pass_state.h"

namespace vault_sync {

// Where this device holds the bytes of the missing contents the entries of the remote manifest name: content
// hash -> a vault path of `local_files` (as the scan hashed it) holding that content. Empty, at the cost of one
// walk over `remote`, when no entry's content is missing.
std::unordered_map<std::string, std::string> local_sources_of_missing_content(
    std::span<const ManifestEntryRef> remote, const std::vector<LocalFileEntry>& local_files);

// How long the content of a flagged entry stays missing before it counts as lost: the age garbage collection spares
// content for (`gc_minimum_content_age`), time enough for any device that holds the bytes and syncs to store them
// again.
std::chrono::seconds lost_content_age(const R2Store& store);

// The start of the held text of an entry whose content is lost (after "not found: ").
inline constexpr std::string_view kLostContentText = "the content of this file is lost from the bucket";

// The entry under `key` at `vault_path` names content that is missing from the bucket (a fetch found neither of its
// objects). Not yet lost: the path is held and reported ("not found: content/<hash> (path: <vault_path>)"), and the
// entry is filed under an unfetchable key unless it is already (its marker is stored at the commit, once the
// shards that name it are written); an entry flagged before has its marker looked at, and made when it is missing. Lost: the file at `vault_path` here, if there is one, is uploaded in the entry's place
// (a fresh entry of this device's, the next version); without one the path is held and reported ("not found: the
// content of this file is lost from the bucket: content/<hash> (path: <vault_path>)"). The local file is never
// changed. Failures: the marker's HEAD or PUT (SyncError::Store), the local file's read other than not-found
// (SyncError::Io), storing its content.
Result<void> settle_unfetchable(PassState& state, const std::string& key, const std::string& vault_path,
                                const std::string& content_hash);

// Stores again every missing content that this device holds (`state.missing_content_sources`), reading the file
// and checking its hash first (a file changed since the scan is passed over), and files the entries naming it under
// fresh keys (their markers go at the commit). Entries this pass already replaced or dropped are passed over.
// Failures: a read other than of a file that went away (SyncError::Io), the HEAD's or PUT's (SyncError::Store),
// sealing (SyncError::Crypto).
Result<void> restore_missing_content(PassState& state);

}  // namespace vault_sync
