#pragma once
// Which window may call which platform command. Fixed when the program is built and never changed while it runs;
// the host's own 21 commands are not in it (every window may call them). A command missing from the table is
// refused for every window. The same table, as data, is apps/desktop/platform-commands.json, which the interface's
// types are checked against.

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace velmora::services {

using WindowSet = std::set<std::string, std::less<>>;

// Platform command name ("fs.read_text_file", "window.set_size", ...) → labels of the windows that may call it.
const std::map<std::string, WindowSet, std::less<>>& platform_permissions();

// The windows that may call `command`; empty for a command not in the table.
const WindowSet& windows_allowed(std::string_view command);

}  // namespace velmora::services
