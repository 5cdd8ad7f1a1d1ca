/*
 * Pins the permission table from two sides: against a list spelled out here and against the JSON
 * copy in the source tree. The first test asks windows_allowed about each listed command and then
 * compares sizes, so an entry added to the table alone also fails. The second rebuilds a map of
 * the same type from the JSON and compares it whole.
 */
#include "services/permission_table.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmora::services {
namespace {

TEST(PermissionTable, GrantsEachWindowExactlyItsPlatformCommands) {
  // command → {main may call, floating-capture may call}
  const std::map<std::string, std::pair<bool, bool>> expected = {
      {"fs.exists", {true, true}},
      {"fs.mkdir", {true, true}},
      {"fs.read_text_file", {true, true}},
      {"fs.read_text_files", {true, false}},
      {"fs.list_files", {true, false}},
      {"fs.stamp_folders", {true, false}},
      {"fs.find_files", {true, false}},
      {"fs.write_text_file", {true, true}},
      {"fs.read_dir", {true, false}},
      {"fs.remove", {true, false}},
      {"fs.stat", {true, false}},
      {"fs.copy_file", {true, false}},
      {"dialog.message", {true, false}},
      {"window.list", {true, true}},
      {"window.show", {true, true}},
      {"window.hide", {true, true}},
      {"window.is_visible", {true, true}},
      {"window.start_dragging", {true, true}},
      {"window.close", {true, false}},
      {"window.minimize", {true, false}},
      {"window.maximize", {true, false}},
      {"window.toggle_maximize", {true, false}},
      {"window.set_size", {false, true}},
      {"event.emit", {true, true}},
      {"global_shortcut.register", {true, false}},
      {"global_shortcut.unregister", {true, false}},
      {"opener.open_url", {true, false}},
      // not in the table: refused everywhere
      {"fs.watch", {false, false}},
      {"opener.open_path", {false, false}},
      {"shell.execute", {false, false}},
      {"init_vault", {false, false}},
  };
  for (const auto& [command, allowed] : expected) {
    EXPECT_EQ(windows_allowed(command).contains("main"), allowed.first) << command;
    EXPECT_EQ(windows_allowed(command).contains("floating-capture"), allowed.second) << command;
    EXPECT_FALSE(windows_allowed(command).contains("other")) << command;
  }
  // The loop above cannot notice a table entry that expected lacks, so the sizes are compared too.
  // Rows refused for both windows do not count: 31 rows less 4 leave 27.
  std::size_t listed = 0;
  for (const auto& [command, allowed] : expected) listed += allowed.first || allowed.second;
  EXPECT_EQ(platform_permissions().size(), listed);
}

TEST(PermissionTable, MatchesTheTableTheInterfaceIsCheckedAgainst) {
  // Three folders up from services is apps/desktop, starting from the path this source was
  // compiled under.
  const auto file = std::filesystem::path(__FILE__).parent_path() / "../../../platform-commands.json";
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  const auto json = nlohmann::json::parse(in);
  std::map<std::string, WindowSet, std::less<>> from_file;
  for (const auto& [command, windows] : json.at("commands").items()) {
    // The entry is made when its first window is inserted, so a command listed with no windows
    // would compare as absent.
    for (const auto& w : windows) from_file[command].insert(w.get<std::string>());
  }
  EXPECT_EQ(from_file, platform_permissions());
}

}  // namespace
}  // namespace velmora::services
