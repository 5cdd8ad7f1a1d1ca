#pragma once
// The three-way merge of a markdown note changed on this device and on another since the last completed pass.
// Other devices store its result as it is, so the form of the result is fixed.

#include <string>
#include <string_view>

namespace vault_sync {

// Merges `local` and `remote`, both edited from `base`: the front matter key by key (`merge_front_matter`, where
// `local_newer` says which side wins a clash of plain values) and the bodies line by line (`merge_note_body`).
// The result is "---\n", the merged front matter, "\n---\n" and the merged body, which has no final "\n" and "\n"
// line ends throughout.
//
// When any of the three has no front matter, or has text before its first key that could not be carried key by
// key, the whole texts go through `merge_note_body` instead. Never fails: a region both sides changed differently
// becomes a marked block inside the text. Pure and thread-safe.
std::string merge_markdown_note(std::string_view base, std::string_view local, std::string_view remote,
                                bool local_newer);

}  // namespace vault_sync
