#pragma once
// Where a remote file and this device's files disagree on whether a path is a file or a folder: the remote file's
// own place is a folder here that holds the user's files, or one of its folders is a file here that the bucket does
// not know (a file of the user's own, new or changed). Such a remote change cannot be brought until the user moves
// the obstacle away, and what stands in the way must not travel either: the files of that folder, or that file,
// uploaded under their paths, would fill the bucket with paths that no device can write beside the remote file.
// So the pass holds the obstacle's path, with everything below it, and plans nothing there. Pure: no disk access,
// no failure; safe on any thread.

#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "manifest/remote_manifest.h"
#include "records/local_file_entry.h"
#include "records/manifest.h"
#include "sync/diff.h"
#include "sync/vault_writer.h"

namespace vault_sync {

struct PathClash {
  std::string held;        // the path held, with everything below it ("/" form)
  std::string remote_path; // the remote file that cannot be brought
  WriteObstacle obstacle;  // what stands in its way: a folder at `remote_path`, or a file at `held`
};

// The clashes among the remote changes that `plan` writes into the vault (downloads, and conflicts with a remote
// entry), against the scanned `local_files`, sorted by the remote file's path:
// - a folder: some local file that the plan does not remove here lies below the remote file's path;
// - a file where its folder goes: a local file stands at one of its folders, which the `remote` manifest does not
//   list as a file (when it does, the bucket holds both, and the entry below is stale: the pass moves it aside where
//   it writes it, `PassState::destination_of`) and which the plan does not remove here.
// What the plan removes here is in nobody's way (`ways_the_plan_clears`).
std::vector<PathClash> path_clashes(const SyncPlan& plan, const std::vector<LocalFileEntry>& local_files,
                                    std::span<const ManifestEntryRef> remote);

// What stands in the way of a remote file that `plan` writes here and that the plan itself takes away, as when a
// peer turned a synced folder into a file of the same name or back: a file that the plan removes where the remote
// file's folder goes, or a folder at the remote file's path whose scanned files (`local_files`) the plan all
// removes, at least one. "/" paths; usually empty. The removals go before the writes at the commit
// (`apply_staged_changes`), and the folders they leave empty give way to the file.
std::unordered_set<std::string> ways_the_plan_clears(const SyncPlan& plan,
                                                    const std::vector<LocalFileEntry>& local_files);

// The remote files that `plan` writes into the vault (downloads, and conflicts with a remote entry) whose folder is
// one of those files too, as a bucket that lists a file and files below it has them: path -> that file (the
// topmost, when several). Sorted by nothing; usually empty.
std::unordered_map<std::string, std::string> incoming_below_incoming(const SyncPlan& plan);

}  // namespace vault_sync
