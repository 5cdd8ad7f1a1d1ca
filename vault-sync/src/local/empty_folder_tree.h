#pragma once
// Taking away a folder that holds nothing: no file, no link, nothing but folders that hold nothing in turn (as a
// pass leaves one that has just removed the files in it, where a peer turned a synced folder into a file). Nothing
// is ever followed through a link, and nothing but empty folders is ever removed. Blocking; no state; any thread.

#include <string>

namespace vault_sync {

// Removes the folder `name` of the open folder `parent` with the empty folders below it, when there is nothing
// else below it down to kMaxVaultPathDepth levels. True when it is gone; false when it holds anything else, is no
// folder (a link to one included), lies deeper, or cannot be looked into or removed: then nothing below it was
// removed, unless something appeared in it meanwhile (the removal of a folder that is no longer empty fails, and
// what was emptied before stays removed).
bool remove_empty_folder_tree(int parent, const std::string& name);

// Whether `remove_empty_folder_tree` would find the folder `name` of `parent` empty now; nothing is removed.
bool is_empty_folder_tree(int parent, const std::string& name);

}  // namespace vault_sync
