#pragma once
// The interface's file service: text files, folders, listings and metadata under the run-time file scope.
//
// Every operation takes an absolute path, checks it against the scope (see file_scope.h) and acts on the canonical
// path the scope answers. Failures are texts: the scope's refusal, or the system's message followed by
// " (os error N)". Text read from files is always valid UTF-8 (a byte-order mark dropped, invalid bytes replaced by
// U+FFFD). Thread-safe as far as the file system is; the service keeps no state of its own besides the scope.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "files/file_scope.h"
#include "local/unique_fd.h"
#include "records/result.h"

namespace velmora::files {

template <class T>
using FileResult = vault_sync::Result<T, FileError>;

struct DirEntry {
  std::string name;
  bool is_directory = false;  // following links
  bool is_file = false;       // following links
  bool is_symlink = false;    // the entry itself is a link
  // Modification time in milliseconds since the epoch, exactly as stat() answers it for the entry's path: links
  // followed, and none for a dangling link or a link that leads out of the file scope.
  std::optional<std::int64_t> mtime_ms;
  // The size in bytes of a file (links followed), told under the same rule as the time; none for anything else.
  std::optional<std::uint64_t> size;
};

// A file's text as read_text_bounded answers it.
struct BoundedText {
  std::string text;      // valid UTF-8: the whole text, or only the file's first bytes when `whole` is false
  std::uint64_t size = 0;  // the file's size in bytes when it was opened
  std::optional<std::int64_t> mtime_ms;  // its modification time then, milliseconds since the epoch
  bool whole = true;
  // Set when the bytes read are not UTF-8 (`text` then holds U+FFFD where they are not): where the first ill-formed
  // sequence stands. Such a file's text is not what it holds, so it must never be written back from `text`.
  std::optional<std::string> not_utf8;
};

struct FileInfo {
  bool is_directory = false;
  bool is_file = false;
  std::uint64_t size = 0;
  std::optional<std::int64_t> mtime_ms;  // modification time, milliseconds since the epoch
};

inline constexpr int kMaxFindDepth = 64;

// The largest file read_text takes in whole: far above any state file or note the interface reads
// whole (a note above 2 MB is read by its head), far below what would hold up the host.
inline constexpr std::uint64_t kMaxWholeReadBytes = 16 * 1024 * 1024;
// The refusal of a file above kMaxWholeReadBytes, followed by its size in bytes and ")".
inline constexpr const char* kTooLargeToReadWhole = "File too large to read whole (more than 16 MiB: ";

class FileService {
 public:
  // `scope` must outlive the service.
  explicit FileService(const FileScope& scope) : scope_(scope) {}

  // Whether anything exists at `path` (links followed). Refused paths are errors, not false.
  FileResult<bool> exists(std::string_view path) const;
  // Creates the folder; with `recursive` also its missing parents, and an existing folder is then fine.
  FileResult<void> create_dir(std::string_view path, bool recursive) const;
  // The file's text as valid UTF-8. Only a regular file is read, and it is never waited on (a pipe left in the
  // vault is refused, not opened for a writer that never comes): anything else is refused as read_text_bounded
  // refuses it. A file of more than kMaxWholeReadBytes is refused with kTooLargeToReadWhole and its size, unread.
  FileResult<std::string> read_text(std::string_view path) const;
  // The file's text as valid UTF-8 when the file holds at most `whole_limit` bytes; otherwise only its first
  // `head_limit` bytes (less a character they cut in two), with `whole` false, so a caller that lists many files
  // never takes in a huge one. Size and time are those of the opened file, so they describe the text answered; a
  // file that grows past `whole_limit` while it is read is answered like a larger one. Anything but a regular file
  // is refused ("Is a directory (os error 21)" for a folder, "Invalid argument (os error 22)" for the rest), and a
  // special file is never waited on.
  FileResult<BoundedText> read_text_bounded(std::string_view path, std::uint64_t whole_limit,
                                            std::uint64_t head_limit) const;
  // read_text_bounded over many paths in a row, each answer handed to `take` in order until it returns false. The
  // files of one folder in a row are opened relative to that folder, which is reached once from its grant without
  // following a link: a folder of many notes costs one open per file instead of resolving every path from the root.
  // A path not written plainly (absolute, no ".", ".." or empty part), or whose file is not a regular file there (a
  // link, a folder, a missing file), is read by read_text_bounded itself: every answer is the one it gives.
  using TakeText = std::function<bool(const std::string& path, FileResult<BoundedText> read)>;
  void read_texts_bounded(const std::vector<std::string>& paths, std::uint64_t whole_limit, std::uint64_t head_limit,
                          const TakeText& take) const;
  // Creates or replaces the file with `text`. The bytes go to a new temporary file in the same folder (its name
  // never ends in ".md", so scanners of notes skip it), are flushed to disk, and the temporary file is then renamed
  // over the target: readers see the old or the new content, never a truncated file. A final link is followed and
  // its target replaced. A replaced file that started with a byte-order mark (which the reads drop) starts with one
  // again, so text read and written back gives the file's bytes back. On failure the target is untouched and the
  // temporary file removed.
  //
  // Every change (write, copy, new folder, removal), every read of a file's bytes (read_text, read_text_bounded,
  // read_texts_bounded, the source of copy_file), every listing (read_dir, list_files, find_files) and every look
  // at what a path is (exists, stat) reaches its folder from the grant that admits it, one folder at a time, each
  // opened relative to the one before and never through a link, and opens or looks at the entry there without
  // following a link: a folder or file swapped for a link after the scope's check is refused ("Too many levels of
  // symbolic links (os error 40)"), not written through, read from, listed or described. So is the granted folder
  // itself swapped for a link; another folder put in its place since the grant is refused as "Stale file handle
  // (os error 116)".
  FileResult<void> write_text(std::string_view path, std::string_view text) const;
  // Replaces (or creates) `to` with the exact bytes of the file `from`, the same way write_text replaces a file.
  // `from` must be a regular file and is never waited on (as read_text reads one), but may be of any size: it is
  // copied piece by piece.
  FileResult<void> copy_file(std::string_view from, std::string_view to) const;
  // The folder's entries (without "." and ".."), in the system's listing order, each with its modification time, so
  // a caller watching a folder needs one call rather than one stat() per entry.
  FileResult<std::vector<DirEntry>> read_dir(std::string_view path) const;
  // The folder's entries that are not folders (links followed) and whose names end with `suffix`, each as read_dir
  // gives it, in the system's listing order. Made for folders of many notes: only the entries that match are
  // looked at, each relative to the open folder.
  FileResult<std::vector<DirEntry>> list_files(std::string_view path, std::string_view suffix) const;
  // The paths, relative to the folder at `path` and "/"-separated, of the entries below it that are not folders
  // and whose names contain `part`: depth first, each folder's entries in the system's listing order, a subfolder
  // entered where it is listed. Links are never followed into; a folder that cannot be opened is passed over with
  // everything below it. At most `max_found` paths, and folders at most kMaxFindDepth deep.
  FileResult<std::vector<std::string>> find_files(std::string_view path, std::string_view part,
                                                  std::size_t max_found) const;
  // Removes a file, a link (not its target) or an empty folder.
  FileResult<void> remove(std::string_view path) const;
  // Metadata of `path`, links followed.
  FileResult<FileInfo> stat(std::string_view path) const;

 private:
  // The open folder that holds the canonical path `resolved`, reached as described above, and its name there.
  struct ParentFolder {
    vault_sync::UniqueFd folder;
    std::string name;
  };
  FileResult<ParentFolder> open_parent(const std::string& resolved, bool create_folders) const;
  // The same from the granted folder `root` that holds `resolved`; failure: the system's error number.
  vault_sync::Result<ParentFolder, int> parent_from(const WalkRoot& root, const std::string& resolved,
                                                    bool create_folders) const;
  // What the canonical path `resolved` is, looked at in the folder that holds it (reached as above) without
  // following a link: 0 with `info` filled, or the system's error number (ELOOP for a link put there meanwhile).
  int look_at(const std::string& resolved, struct stat& info) const;
  // The folder at `path` once the scope admits it, reached from its grant as above, with its canonical path.
  struct CheckedFolder {
    vault_sync::UniqueFd folder;
    std::string path;
  };
  FileResult<CheckedFolder> open_checked_folder(std::string_view path) const;
  // The regular file at `path` once the scope admits it, opened for reading in the folder that holds it (reached
  // as above) without following a link and without waiting, and `info` what the open file is: what is read is what
  // was checked. Anything else is refused: "Is a directory (os error 21)" for a folder, "Invalid argument (os error
  // 22)" for the rest, "Too many levels of symbolic links (os error 40)" for a link put in its place meanwhile.
  FileResult<vault_sync::UniqueFd> open_checked_file(std::string_view path, struct stat& info) const;

  const FileScope& scope_;
};

}  // namespace velmora::files
