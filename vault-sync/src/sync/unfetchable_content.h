#pragma once
// Manifest entries whose content object is gone from the bucket. A content object can go while an entry still
// names it (a clean-up on another device, or a pass of another device that removed what it took for the last
// entry naming it, racing a pass that named it anew). Such an entry is never dropped: to every other device a
// dropped entry reads as the file's deletion, and the device that made the file would delete it. The entry stays,
// the device that cannot fetch it keeps its own file and tells the user, and it files the entry under a key that
// says the content is missing ("unfetchable/<uuid>"), so that a device holding those bytes stores them again and
// files the entry under a fresh key once more (which ends the matter for every device). The entry's fields stay as
// they were. Internal to a pass.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/local_file_entry.h"
#include "records/manifest.h"
#include "records/result.h"
#include "sync/pass_state.h"

namespace vault_sync {

// The prefix of the map keys of entries whose content is missing from the bucket.
inline constexpr std::string_view kUnfetchableKeyPrefix = "unfetchable/";

bool is_unfetchable_key(std::string_view key);

// Where this device holds the bytes of the missing contents `remote` names: content hash -> a vault path of
// `local_files` (as the scan hashed it) holding that content. Empty, at the cost of one walk over `remote`, when
// no entry's content is missing.
std::unordered_map<std::string, std::string> local_sources_of_missing_content(
    const Manifest& remote, const std::vector<LocalFileEntry>& local_files);

// The entry under `key` at `vault_path` names content that is missing from the bucket (a fetch found neither of its
// objects): the path is held and reported ("not found: content/<hash> (path: <vault_path>)"), and the entry is
// filed under an unfetchable key unless it is already, which marks its shard. The local file, if any, is left as it
// is.
void hold_unfetchable(PassState& state, const std::string& key, const std::string& vault_path,
                      const std::string& content_hash);

// Stores again every missing content that this device holds (`state.missing_content_sources`), reading the file
// and checking its hash first (a file changed since the scan is passed over), and files the entries naming it under
// fresh keys. Entries this pass already replaced or dropped are passed over. Failures: a read other than of a file
// that went away (SyncError::Io), the HEAD's or PUT's (SyncError::Store), sealing (SyncError::Crypto).
Result<void> restore_missing_content(PassState& state);

}  // namespace vault_sync
