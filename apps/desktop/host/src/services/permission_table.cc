/*
 * Answers permission lookups from one map of command names to window sets, built on first use and
 * handed out by reference. windows_allowed reads the map through platform_permissions, and a name
 * it cannot find yields an empty set rather than an error.
 */
#include "services/permission_table.h"

namespace velmora::services {
namespace {

// The table copies these sets on its first use, so platform_permissions must not run from another
// file's static initializer, which could come before they are filled.
const WindowSet kBoth = {"main", "floating-capture"};
const WindowSet kMain = {"main"};
const WindowSet kFloating = {"floating-capture"};

}  // namespace

const std::map<std::string, WindowSet, std::less<>>& platform_permissions() {
  // main runs the whole interface; floating-capture only shows the capture bubble and writes capture files.
  static const std::map<std::string, WindowSet, std::less<>> table = {
      {"fs.exists", kBoth},
      {"fs.mkdir", kBoth},
      {"fs.read_text_file", kBoth},
      {"fs.read_text_files", kMain},
      {"fs.list_files", kMain},
      {"fs.stamp_folders", kMain},
      {"fs.find_files", kMain},
      {"fs.write_text_file", kBoth},
      {"fs.read_dir", kMain},
      {"fs.remove", kMain},
      {"fs.stat", kMain},
      {"fs.copy_file", kMain},
      {"dialog.message", kMain},
      {"window.list", kBoth},
      {"window.show", kBoth},
      {"window.hide", kBoth},
      {"window.is_visible", kBoth},
      {"window.start_dragging", kBoth},
      {"window.close", kMain},
      {"window.minimize", kMain},
      {"window.maximize", kMain},
      {"window.toggle_maximize", kMain},
      {"window.set_size", kFloating},
      {"event.emit", kBoth},
      {"global_shortcut.register", kMain},
      {"global_shortcut.unregister", kMain},
      {"opener.open_url", kMain},
  };
  return table;
}

const WindowSet& windows_allowed(std::string_view command) {
  // Static because the function returns a reference, which has to outlive the call.
  static const WindowSet none;
  const auto& table = platform_permissions();
  const auto it = table.find(command);
  return it == table.end() ? none : it->second;
}

}  // namespace velmora::services
