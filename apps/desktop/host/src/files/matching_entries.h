#pragma once
// How a folder's entries are told when a caller lists the files whose names end with a suffix: one rule, used by
// FileService::list_files for a whole folder and by WatchedListings for the few entries a change notice names, so
// that both always answer alike.
//
// An entry that is a folder (links followed) is left out. A link is told by its target: no time or size when the
// target is missing or lies outside the scope. An entry that vanished after it was read from the folder, or could
// not be looked at, is told by its name alone.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_scope.h"
#include "files/file_service.h"

namespace velmora::files {

enum class EntryState {
  Listed,  // a file, link, or other non-folder: `entry` says what it is
  Folder,  // a folder or a link to one: never listed
  Gone,    // no entry of that name now
};

struct LookedAtEntry {
  EntryState state = EntryState::Gone;
  DirEntry entry;  // for Listed: the name as valid UTF-8, its kind, and its time and size where told
  // Whether the entry can change with no notice in its own folder: a link (its target lies elsewhere), a file with
  // other hard links, one on another device than its folder, or one that could not be looked at.
  bool changes_unseen = false;
};

// The entry `raw_name` (the name's bytes as the system spells them) of the open folder `folder_fd`, whose canonical
// path followed by "/" is `folder_prefix` and which lies on `folder_device`.
LookedAtEntry look_at_entry(const FileScope& scope, int folder_fd, std::uint64_t folder_device,
                            const std::string& folder_prefix, const std::string& raw_name);

struct MatchingEntry {
  std::string raw_name;
  LookedAtEntry looked;  // never Gone: an entry that vanished meanwhile is Listed by its name alone
};

// Every entry of the open folder `folder_fd` whose raw name ends with `suffix`, in the system's listing order: the
// ones to list, and those found to be folders by looking (links to folders among them, which are never listed but
// may become files without a notice). Entries the system already marks as plain folders are passed over. The
// descriptor stays open and the caller's. Fails with the system's text when the folder cannot be read.
FileResult<std::vector<MatchingEntry>> read_matching_entries(const FileScope& scope, int folder_fd,
                                                             const std::string& folder_prefix,
                                                             std::string_view suffix);

// The entries to list of `entries`, in their order: what FileService::list_files answers.
std::vector<DirEntry> listed_entries(std::vector<MatchingEntry> entries);

}  // namespace velmora::files
