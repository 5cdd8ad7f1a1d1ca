#pragma once
// The file service's platform commands for the pages ("fs.exists", "fs.mkdir", "fs.read_text_file",
// "fs.read_text_files", "fs.write_text_file", "fs.copy_file", "fs.read_dir", "fs.remove", "fs.stat"), each with
// the windows that may call it. Paths are absolute and checked against the run-time file scope, each on its own;
// errors are the scope's refusal or the system's text followed by " (os error N)". They run on the main thread,
// except "fs.read_text_files", which reads many files at once and runs as a task.
//
// "fs.read_text_files" {paths, wholeLimit, headLimit} answers the texts of the first of `paths`, in order, as
// {path, text, size, mtime, whole} (the text of a file above `wholeLimit` bytes cut to its first `headLimit`
// bytes, `whole` false) or {path, error}. It answers at most kMaxFilesPerRead files and stops before a text that
// would take the answer past kMaxReadAnswerBytes (the first file is always answered), so the caller asks again
// for the rest. `wholeLimit` is held to kMaxReadAnswerBytes and `headLimit` to `wholeLimit`.

#include <cstddef>

#include "commands/command_table.h"

namespace velmora {

inline constexpr std::size_t kMaxFilesPerRead = 4096;
inline constexpr std::size_t kMaxReadAnswerBytes = 16 * 1024 * 1024;

void add_file_commands(CommandTable& table);

}  // namespace velmora
