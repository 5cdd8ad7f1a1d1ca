/*
 * Counts notes by testing each name that walk_folder_entries reports: the walk decides which
 * entries are seen, is_note_name which of them count.
 */
#include "pairing/note_count.h"

#include "local/folder_walk.h"

namespace vault_sync {

bool is_note_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "md";
}

void count_notes(const std::string& folder, std::uint64_t& counter) {
  walk_folder_entries(folder, [&counter](const WalkedEntry& entry) {
    if (is_note_name(entry.name)) ++counter;
  });
}

}  // namespace vault_sync
