#pragma once
// The line-by-line three-way merge of a note: a change made on one side is taken over, and a region that both
// sides changed differently becomes a marked clash block for the user to settle by hand. Other devices store the
// result as it is, so its form is fixed: lines joined with "\n", no final "\n", "\r\n" written as "\n".

#include <string>
#include <string_view>

namespace vault_sync {

// Merges `local` and `remote`, both edited from `base`. Lines are compared with their terminators, so a last line
// that gains or loses its "\n" counts as changed.
//
// Changes whose base ranges overlap or touch form one region. A region changed on one side only takes that side's
// lines. A region changed on both sides takes the lines once when both sides replaced exactly the same base lines
// with the same line contents; otherwise it becomes the block
//
//     <<<<<<< local
//     (the local lines of the region)
//     =======
//     (each base line of the region, written as "-" and the line)
//     -------
//     (the remote lines of the region)
//     >>>>>>> remote
//
// Lines that neither side changed are never lost. Never fails; pure and thread-safe.
std::string merge_note_body(std::string_view base, std::string_view local, std::string_view remote);

}  // namespace vault_sync
