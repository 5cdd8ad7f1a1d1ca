#pragma once
// The file service's platform commands for the pages ("fs.exists", "fs.mkdir", "fs.read_text_file",
// "fs.write_text_file", "fs.copy_file", "fs.read_dir", "fs.remove", "fs.stat"), each with the windows that may call it. Paths are
// absolute and checked against the run-time file scope; errors are the scope's refusal or the system's text
// followed by " (os error N)". They run on the main thread.

#include "commands/command_table.h"

namespace velmora {

void add_file_commands(CommandTable& table);

}  // namespace velmora
