#pragma once
// The rules by which a sync pass's opening tells whether the vault holds work for it, shared with the background
// poller's change check so that the two can never disagree: a check that finds nothing means a pass would take its
// early exit. Pure functions: no disk access, no failure, safe on any thread.

#include <string>
#include <vector>

#include "records/local_file_entry.h"
#include "records/manifest.h"

namespace vault_sync {

// `manifest` without the entries at paths the scan never lists (this device's private sync files, the program's own
// temporaries): they are never planned.
Manifest without_unscanned_files(const Manifest& manifest);

// Local files that the last completed pass (`base`) did not record as they are now: new under their path, or with
// other content; their "/" paths, in scan order. They are work for a pass even when the hash cache already knew
// them (an edit hashed by a pass that failed later, or a vault whose sync state was reset for a new bucket).
std::vector<std::string> unsynced_local_paths(const std::vector<LocalFileEntry>& local_files, const Manifest& base);

}  // namespace vault_sync
