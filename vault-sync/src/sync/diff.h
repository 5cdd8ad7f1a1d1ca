#pragma once
// The three-way planner of a sync pass: from the scanned vault, the manifest of the last completed pass (base) and
// the manifest now in the bucket (remote) it decides, per vault path, whether the pass uploads, downloads, deletes
// on either side, settles a conflict or leaves the path alone. Pure: it reads no file and no object, changes none
// of its inputs, cannot fail, and is safe to call from any thread.

#include <cstddef>
#include <span>
#include <unordered_set>
#include <string>
#include <vector>

#include "manifest/remote_manifest.h"
#include "records/manifest.h"
#include "records/local_file_entry.h"

namespace vault_sync {

// A file to upload. `path` is the normalised path ("/" separators).
struct UploadItem {
  std::string path;
  std::string local_hash;
  Zone zone = Zone::Mutable;
  friend bool operator==(const UploadItem&, const UploadItem&) = default;
};

// A remote entry to bring into the vault; `remote_key` is its map key in the remote manifest and `content_hash`
// the content it names. (Not the whole entry: a new device's first download holds one item per file.)
struct DownloadItem {
  std::string path;
  std::string remote_key;
  std::string content_hash;
  friend bool operator==(const DownloadItem&, const DownloadItem&) = default;
};

// A path changed on both sides, or changed on one side and deleted on the other. `local_hash` is empty when the
// file is gone locally; `remote_key` is empty when the remote manifest no longer lists the path, and
// `remote_entry` is then made up from the base entry (its hash and version, no device id, the planning time).
// The two texts are never both empty.
struct ConflictEntry {
  std::string path;
  std::string local_hash;
  std::string remote_key;
  ManifestEntry remote_entry;
  friend bool operator==(const ConflictEntry&, const ConflictEntry&) = default;
};

// What a pass does. Lists carry no defined order among paths; each item stands on its own.
struct SyncPlan {
  std::vector<UploadItem> uploads;
  std::vector<DownloadItem> downloads;
  std::vector<std::string> local_deletes;   // normalised paths
  std::vector<std::string> remote_deletes;  // remote map keys, exactly as the remote manifest stores them
  std::vector<ConflictEntry> conflict_entries;
  // Paths that the journal left unexamined; informative only.
  std::size_t skipped_by_journal = 0;
};

// Plans one pass. `journal` holds normalised vault paths touched since the last pass; when it is empty every path
// of the three views is examined, otherwise only the journal's paths, the remote paths whose entry is new or
// differs from the base entry in any field, and the base paths missing remotely or locally. Paths are matched in
// their normalised form ("\" becomes "/"); map keys play no part in matching. When two inputs of one view share a
// normalised path, the later one (scan order; for a manifest, the greater map key) takes part.
SyncPlan plan_sync(const std::vector<LocalFileEntry>& local_files, const Manifest& base, const Manifest& remote,
                   const std::unordered_set<std::string>& journal);

// `plan_sync` with the remote manifest given entry by entry (each key once), pointing into manifests held elsewhere:
// a pass that holds of the bucket's manifest only what differs from the base plans without making it whole.
SyncPlan plan_sync_over(const std::vector<LocalFileEntry>& local_files, const Manifest& base,
                        std::span<const ManifestEntryRef> remote, const std::unordered_set<std::string>& journal);

}  // namespace vault_sync
