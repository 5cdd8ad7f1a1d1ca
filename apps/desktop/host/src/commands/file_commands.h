#pragma once
// The file service's platform commands for the pages ("fs.exists", "fs.mkdir", "fs.read_text_file",
// "fs.read_text_files", "fs.write_text_file", "fs.copy_file", "fs.read_dir", "fs.remove", "fs.stat"), each with
// the windows that may call it. Paths are absolute and checked against the run-time file scope, each on its own;
// errors are the scope's refusal or the system's text followed by " (os error N)". They run on the main thread,
// except the reads of file contents ("fs.read_text_file", "fs.read_text_files"), which wait on the disk for as long
// as a file takes, and "fs.list_files", "fs.stamp_folders" and "fs.find_files", which take in many files at once:
// these run as tasks, so that no file in the vault can hold up the windows.
//
// "fs.list_files" {path, suffix, since} lists the folder's entries that are not folders and whose names end with
// `suffix`, sorted by name, as three lists of the same length: {digest, names, mtimes, sizes} (a time or size is
// null where read_dir tells none). `digest` stands for exactly those names, times and sizes. The host keeps the
// last listing it answered for each folder (files::KeptListings); `since` (optional) is the digest of the listing
// the caller holds: when it is the digest of the listing now, the answer is {digest, unchanged: true}; when it is
// the digest of the listing kept, the answer is what changed since, {digest, since, added, changed, removed}
// (`added` and `changed` as three lists like a whole listing, `removed` the names gone); otherwise the whole
// listing. It refuses a folder of more than kMaxListedFiles such entries.
//
// "fs.stamp_folders" {folders, files, suffix} answers {folders, files}: for each folder a digest of the names of
// its entries that "fs.list_files" would list, each with its time to the whole second ("0" without one), the same
// text for the same set whatever the listing order (a folder that cannot be listed counts as empty); for each file
// its modification time, or null when it has none or cannot be asked. A change poll asks this instead of listings.
//
// Both take their listings from files::WatchedListings, kept current from the system's change notices, so a folder
// asked for again costs what changed in it since, not a walk.
//
// "fs.find_files" {path, part} answers the relative paths of the files below the folder whose names contain `part`,
// as FileService::find_files finds them, at most kMaxFoundFiles.
//
// "fs.read_text_files" {paths, wholeLimit, headLimit} answers the first of `paths`, in order, as lists of one
// length, index by index: {texts, sizes, mtimes, whole} (the text of a file above `wholeLimit` bytes cut to its
// first `headLimit` bytes, `whole` false), beside {errors, notUtf8} keyed by index: a file that could not be read
// has its error there (its text, size and time null, `whole` false), and a text whose bytes are not UTF-8 where
// they stop being so. It answers at most kMaxFilesPerRead files and stops before a text that would take the answer
// past kMaxReadAnswerBytes (the first file is always answered), so the caller asks again for the rest.
// `wholeLimit` is held to kMaxReadAnswerBytes and `headLimit` to `wholeLimit`.

#include <cstddef>

#include "commands/command_table.h"

namespace velmora {

inline constexpr std::size_t kMaxFilesPerRead = 4096;
inline constexpr std::size_t kMaxReadAnswerBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxListedFiles = 1'000'000;
inline constexpr std::size_t kMaxStampedPaths = 64;
inline constexpr std::size_t kMaxFoundFiles = 10'000;

void add_file_commands(CommandTable& table);

}  // namespace velmora
