/*
 * Merges a note by cutting each of the three texts into front matter and body, merging the two
 * parts separately and joining the results between new "---" lines. All three texts must split, or
 * the line merge gets them whole.
 */
#include "merge/note_merge.h"

#include "merge/front_matter.h"
#include "merge/front_matter_merge.h"
#include "merge/note_body_merge.h"

namespace vault_sync {

std::string merge_markdown_note(std::string_view base, std::string_view local, std::string_view remote,
                                bool local_newer) {
  const auto base_split = split_front_matter(base);
  const auto local_split = split_front_matter(local);
  const auto remote_split = split_front_matter(remote);
  if (!base_split || !local_split || !remote_split) return merge_note_body(base, local, remote);

  // A key-by-key merge drops lines that stand before the first key (a comment, say); the line merge keeps them.
  if (has_text_before_first_key(base_split->front_matter) || has_text_before_first_key(local_split->front_matter) ||
      has_text_before_first_key(remote_split->front_matter)) {
    return merge_note_body(base, local, remote);
  }

  // Written anew, not copied, so an opening "---\r\n" comes out as "---\n".
  std::string merged = "---\n";
  merged += merge_front_matter(base_split->front_matter, local_split->front_matter, remote_split->front_matter,
                               local_newer);
  // The first "\n" ends the last front-matter line; an empty merged front matter therefore leaves
  // a blank line between the dashes.
  merged += "\n---\n";
  merged += merge_note_body(base_split->body, local_split->body, remote_split->body);
  return merged;
}

}  // namespace vault_sync
