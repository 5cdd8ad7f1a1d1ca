/*
 * Calls the vault commands by name through the shared fixture, on a temporary folder with fake
 * dialogs and a fake opener, and states the exact answers expected. Access is checked indirectly:
 * after a command that should grant a path, `fs.read_text_file` has to succeed on it, and it has
 * to fail where nothing was granted.
 */
#include "commands/vault_commands.h"

#include <filesystem>

#include "commands/command_test_fixture.h"
#include "files/temp_dir_for_test.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class VaultCommandsTest : public CommandTestFixture {
 protected:
  files::TempDir tmp_;
};

TEST_F(VaultCommandsTest, ACreatedVaultIsCheckedMeasuredAndReadableThroughTheFileService) {
  const std::string vault = tmp_ / "New Vault";
  EXPECT_EQ(*call("check_vault", {{"path", vault}}), Json(false));
  EXPECT_EQ(*call("init_vault", {{"path", vault}}), Json(nullptr));
  EXPECT_EQ(*call("check_vault", {{"path", vault}}), Json(true));
  const Json size = *call("vault_size", {{"path", vault}});
  // Fixes the total size and number of the files a new vault starts with, so changing any of them
  // changes these numbers.
  EXPECT_EQ(size.dump(), R"({"bytes":657,"files":6})");
  EXPECT_EQ(*call("fs.read_text_file", {{"path", vault + "/.velmora/settings.json"}}),
            Json("{\n  \"theme\": \"light\"\n}"));
}

TEST_F(VaultCommandsTest, InitVaultAnswersTheGrantOrSystemMessage) {
  EXPECT_EQ(call("init_vault", {{"path", ""}}).error(), "cannot grant an empty path to the file scope");
  // Puts a plain file where the vault needs a folder; 20 is the Linux error number for "Not a
  // directory".
  tmp_.write("v/ideas", "");
  EXPECT_EQ(call("init_vault", {{"path", tmp_ / "v"}}).error(), "Not a directory (os error 20)");
}

TEST_F(VaultCommandsTest, OpenVaultScopeGrantsOnlyExistingFolders) {
  tmp_.write("v/insights/a.md", "a");
  const std::string note = tmp_ / "v/insights/a.md";
  // Read before any grant, so that the success at the end can only come from open_vault_scope.
  EXPECT_FALSE(call("fs.read_text_file", {{"path", note}}).ok()) << "nothing is granted at start";
  EXPECT_EQ(*call("open_vault_scope", {{"path", tmp_ / "gone"}}), Json(false));
  EXPECT_EQ(*call("open_vault_scope", {{"path", tmp_ / "v"}}), Json(true));
  EXPECT_EQ(*call("fs.read_text_file", {{"path", note}}), Json("a"));
}

TEST_F(VaultCommandsTest, PickersGrantTheirChoiceAndCancelGrantsNothing) {
  tmp_.write("picked/a.md", "a");
  tmp_.write("file.txt", "f");
  tmp_.write("beside.txt", "b");
  // An empty choice stands for a cancelled dialog, which answers null and not an error.
  app_.dialogs.queue_path(std::nullopt);
  EXPECT_EQ(*call("pick_folder", Json(nullptr)), Json(nullptr));
  EXPECT_FALSE(call("fs.read_text_file", {{"path", tmp_ / "picked/a.md"}}).ok());

  app_.dialogs.queue_path(tmp_ / "picked");
  EXPECT_EQ(*call("pick_folder", Json(nullptr)), Json(tmp_ / "picked"));
  EXPECT_EQ(*call("fs.read_text_file", {{"path", tmp_ / "picked/a.md"}}), Json("a"));

  app_.dialogs.queue_path(tmp_ / "file.txt");
  EXPECT_EQ(*call("pick_file", Json(nullptr)), Json(tmp_ / "file.txt"));
  EXPECT_EQ(*call("fs.read_text_file", {{"path", tmp_ / "file.txt"}}), Json("f"));
  EXPECT_FALSE(call("fs.read_text_file", {{"path", tmp_ / "beside.txt"}}).ok()) << "a file grant admits one file";
  // The cancelled dialog counts as a request too, hence two folders before the file.
  EXPECT_EQ(app_.dialogs.requests(), (std::vector<std::string>{"folder", "folder", "file"}));
}

TEST_F(VaultCommandsTest, OpenPathHandsTheSystemOneFileUri) {
  EXPECT_EQ(*call("open_path", {{"path", "/home/u/-n My \"Vault\" & 'co'"}}), Json(nullptr));
  // Spaces, quotes and the ampersand are percent-encoded, while slashes and the hyphen stay as
  // they are.
  EXPECT_EQ(app_.opener.opened(), (std::vector<std::string>{"file:///home/u/-n%20My%20%22Vault%22%20%26%20%27co%27"}));
  EXPECT_EQ(call("open_path", {{"path", "-rf"}}).error(), "cannot open a path that is not absolute: -rf");
  // The opener's own message must come back unchanged.
  app_.opener.failure = "No application is registered as handling this file";
  EXPECT_EQ(call("open_path", {{"path", "/x"}}).error(), "No application is registered as handling this file");
}

}  // namespace
}  // namespace velmora
