/*
 * Runs the opener against a private desktop setup, so no real browser is started. The fixture
 * installs a shell script as the https handler; it writes the address it was given to a file,
 * which the test waits for and compares. An address with an unregistered scheme covers the failure
 * path.
 */
#include "platform/linux/gio_opener.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace velmora::gtk {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the text is on disk when the
  // function returns.
  std::ofstream(path) << text;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The desktop's handlers come from a private set of folders holding one recorder application for https.
class GioOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-opener.XXXXXX";
    // mkdtemp replaces the X's in `pattern` in place and returns that same buffer, so it must be a
    // writable array.
    root_ = mkdtemp(pattern);
    record_ = root_ / "opened";
    const auto script = root_ / "record.sh";
    // Writes to a .tmp name and then renames it, so the polling test never reads a half-written
    // record. printf adds no newline, which allows an exact comparison.
    write_file(script, "#!/bin/sh\nprintf %s \"$1\" > \"" + record_.string() + ".tmp\" && mv \"" +
                           record_.string() + ".tmp\" \"" + record_.string() + "\"\n");
    fs::permissions(script, fs::perms::owner_all);
    write_file(root_ / "data/applications/velmora-test-recorder.desktop",
               "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\nExec=" + script.string() +
                   " %u\nMimeType=x-scheme-handler/https;\n");
    write_file(root_ / "config/mimeapps.list",
               "[Default Applications]\nx-scheme-handler/https=velmora-test-recorder.desktop\n");
    // An empty folder stands in for the system-wide ones, so handlers installed on the machine
    // cannot answer.
    fs::create_directories(root_ / "empty");
    // GIO reads these when it first looks for handlers, which in this process is below.
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ / "empty").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_ / "empty").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_, record_;
};

TEST_F(GioOpenerTest, HandsAnAddressToItsHandlerOrReportsTheSystemsText) {
  GioOpener opener;
  const std::string uri = "https://example.com/a?b=1&c=%20";
  const auto opened = opener.open_uri(uri);
  ASSERT_TRUE(opened.ok()) << opened.error();
  // The launch returns without waiting for the script to finish, hence the polling; if no record
  // appears in ten seconds, the comparison below fails on an empty string.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(record_) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(read_file(record_), uri);

  const auto refused = opener.open_uri("velmora-test-no-handler:x");
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(refused.error().empty());
}

}  // namespace
}  // namespace velmora::gtk
