/*
 * Watches a scratch folder with inotify while write_private_file runs, to show that the write
 * creates one temporary file whose name is_own_temporary_name accepts, and that the target ends
 * with the given text and owner-only access.
 */
#include "crypto/private_file.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "crypto/testdata/fixtures.h"
#include "local/local_files.h"
#include "local/own_temporaries.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

// Names of the files created in `folder` while `action` runs, from the kernel's own notifications.
template <class Action>
std::vector<std::string> files_created_in(const fs::path& folder, Action action) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_GE(::inotify_add_watch(fd, folder.c_str(), IN_CREATE), 0);
  // The watch is already in place; the kernel queues the events, so they can be read afterwards.
  action();
  std::vector<std::string> names;
  alignas(inotify_event) char buffer[8192];
  ssize_t got;
  // The descriptor is non-blocking, so an emptied queue ends the loop with -1.
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
    for (char* p = buffer; p < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if (event->len > 0) names.emplace_back(event->name);
      // Records vary in length: len counts the name with its padding zeros.
      p += sizeof(inotify_event) + event->len;
    }
  }
  ::close(fd);
  return names;
}

TEST(PrivateFile, TemporaryFileHasTheFormTheScanSkipsAsALeftover) {
  testdata::ScratchFolder scratch;
  const fs::path file = scratch.path() / "sync.key";
  const std::string text = "secret";
  const auto created = files_created_in(scratch.path(), [&] {
    // An empty error_code converts to false, so this expects success.
    EXPECT_FALSE(write_private_file(file, testdata::bytes_of(text)));
  });
  ASSERT_EQ(created.size(), 1u) << "only the temporary file is created; the rename replaces the target";
  EXPECT_TRUE(is_own_temporary_name(created[0])) << created[0];
  EXPECT_EQ(testdata::read_text(file), text);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace vault_sync
