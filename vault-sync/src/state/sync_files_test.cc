#include "state/sync_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vault_sync {
namespace {

// The names are part of every vault on disk: they are spelt out here rather than taken from the table.
TEST(SyncFiles, NamesWhatStaysOnThisDeviceAndWhatAResetRemoves) {
  const struct {
    std::string path;
    bool device_private;
  } cases[] = {
      {".velmora/sync-state.json", true},     {".velmora/sync-hash-cache.json", true},
      {".velmora/change-journal.json", true}, {".velmora/session-queue.json", true},
      {".velmora/device-id", true},           {".velmora/sync.key", true},
      {".velmora/sync-pending-merges.json", true}, {".velmora/starter-notes.json", true},
      {".velmora/sync-pass.lock", true},
      {".velmora/sync-config.json", false},   {".velmora/workspace.json", false},
      {".velmora/Device-id", false},          {".Velmora/device-id", false},
      {"./.velmora/device-id", false},        {"sub/.velmora/device-id", false},
      {"device-id", false},
      // Nothing can lie below a file: a path that treats one as a folder is the file's as well.
      {".velmora/sync.key/x.md", true},       {".velmora/session-queue.json/a/b", true},
      {".velmora/sync.keys", false},          {".velmora/sync-config.json/x.md", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_device_private_path(c.path), c.device_private) << c.path;
    if (c.path.starts_with(".velmora/") && c.path.find('/', 9) == std::string::npos) {
      EXPECT_EQ(is_device_private_name(c.path.substr(9)), c.device_private) << c.path;
    }
  }

  std::vector<std::string> removed;
  for (const SyncFile& file : kSyncFiles)
    if (file.removed_by_reset) removed.emplace_back(file.path);
  EXPECT_EQ(removed, (std::vector<std::string>{".velmora/sync-state.json", ".velmora/sync-hash-cache.json",
                                               ".velmora/change-journal.json", ".velmora/session-queue.json"}));
}

}  // namespace
}  // namespace vault_sync
