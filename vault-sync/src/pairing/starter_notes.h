#pragma once
// The starter notes a new vault was filled with, as the interface recorded them when it seeded the vault, in this
// device's own file ".velmora/starter-notes.json" (never synced):
//
//   {"files": {"<vault-relative path>": "<the text written there>", ...}}
//
// A vault that joins another device's sync holds its own starter notes at the same paths as the other device's,
// with other time stamps: the first pass would meet each of them as a note added on both sides. The ones still
// exactly as seeded were never touched by the user, so joining removes them first and the other device's notes
// arrive once each. Blocking; no state; any thread (the caller keeps passes away meanwhile).

#include <cstddef>
#include <filesystem>

namespace vault_sync {

// The record's path in `vault`.
std::filesystem::path starter_notes_record_path(const std::filesystem::path& vault);

// Removes every recorded file whose bytes are exactly its recorded text, then the record itself, and answers how
// many files went. A file that was changed or is gone, a path that is not a canonical vault-relative path, and a
// file reached through a symbolic link are left alone. Never fails: a record that is missing, larger than 4 MiB or
// not of the form above removes nothing (a malformed record is removed too, so it is never read again).
std::size_t remove_unchanged_starter_notes(const std::filesystem::path& vault);

}  // namespace vault_sync
