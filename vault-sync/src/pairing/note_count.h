#pragma once
// How many notes a vault holds, for the pairing offer: every entry whose name ends in ".md" (case-sensitive),
// anywhere below the folder, hidden folders and `.velmora` included. Blocking; no state; any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace vault_sync {

// Whether `name` has exactly the extension "md": the text after its last ".", where a name whose only "." is its
// first character has none ("Note.md" and ".hidden.md" yes; ".md", "Note.MD" and "Note.md.bak" no).
bool is_note_name(std::string_view name);

// Adds to `counter` the entries below `folder` with a note name that are not folders (links followed: a link to a
// folder is walked, a dangling link named a.md counts, a folder named x.md is walked and not counted). Each folder
// is walked once, so link cycles end; no folder deeper than a vault path may go is entered (folder_walk.h). A
// folder that cannot be listed adds nothing; nothing is reported.
void count_notes(const std::string& folder, std::uint64_t& counter);

}  // namespace vault_sync
