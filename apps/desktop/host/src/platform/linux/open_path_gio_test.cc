// Opening a path with the system: the path becomes one file URI, GIO hands it to the default handler as one
// argument, and no shell ever reads it. The handler here is a recorder registered in private desktop folders.

#include <gio/gio.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "files/temp_dir_for_test.h"
#include "services/file_uri.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class OpenPathThroughGio : public ::testing::Test {
 protected:
  void SetUp() override {
    // A private set of desktop folders holding one recorder application. GIO reads them when it first looks for
    // handlers, which in this process (each test runs in its own) is below.
    record_ = tmp_ / "record";
    const std::string recorder = tmp_ / "recorder.sh";
    {
      std::ofstream script(recorder);
      script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" >> '" << record_ << "'\n";
    }
    fs::permissions(recorder, fs::perms::owner_all);
    const fs::path data = tmp_ / "data", config = tmp_ / "config", empty = tmp_ / "empty";
    fs::create_directories(data / "applications");
    fs::create_directories(config);
    fs::create_directories(empty);
    std::ofstream(data / "applications" / "velmora-test-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\nExec=" << recorder
        << " %f\nMimeType=text/plain;inode/directory;\n";
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\ntext/plain=velmora-test-recorder.desktop\n"
                                               "inode/directory=velmora-test-recorder.desktop\n";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_DIRS", empty.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", empty.c_str(), 1);
  }

  // The lines the recorder wrote for `launches` launches: argument count, then the argument.
  std::vector<std::string> recorded(std::size_t launches) const {
    std::vector<std::string> lines;
    for (int i = 0; i < 500 && lines.size() < 2 * launches; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      lines.clear();
      std::ifstream in(record_);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
  }

  files::TempDir tmp_;
  std::string record_;
};

TEST_F(OpenPathThroughGio, TrickyPathsReachTheHandlerAsOneUnchangedArgument) {
  const std::vector<std::string> paths = {
      tmp_ / "-n a&b 'single' \"double\" $(id) ;x.txt",
      tmp_ / "My Vault",
  };
  tmp_.write("-n a&b 'single' \"double\" $(id) ;x.txt", "text");
  fs::create_directories(paths[1]);
  std::vector<std::string> expected;
  for (const std::string& path : paths) {
    const auto uri = services::file_uri_for_path(path);
    ASSERT_TRUE(uri.has_value());
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_default_for_uri(uri->c_str(), nullptr, &error);
    ASSERT_TRUE(launched) << (error ? error->message : "");
    // One launch at a time keeps the record in order.
    ASSERT_EQ(recorded(expected.size() / 2 + 1).size(), expected.size() + 2);
    expected.push_back("1");
    expected.push_back(path);
  }
  EXPECT_EQ(recorded(paths.size()), expected);
  EXPECT_FALSE(fs::exists(tmp_ / "x.txt")) << "nothing was run by a shell";
}

}  // namespace
}  // namespace velmora
