#include "sync/staged_changes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "local/local_files.h"
#include "scan/content_hash.h"
#include "scan/local_scan.h"
#include "state/sync_files.h"
#include "support/temp_vault.h"
#include "sync/write_spool.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

StagedWrite in_memory(fs::path path, const std::string& text) { return StagedWrite{std::move(path), bytes(text), {}}; }

// The pass lock of `vault`, which a spool's owner holds.
VaultPassLock pass_lock(const fs::path& vault) {
  auto lock = VaultPassLock::try_acquire(vault);
  if (!lock || !lock->has_value()) {
    ADD_FAILURE() << "the pass lock of " << vault << " is not free";
    std::abort();
  }
  return std::move(**lock);
}

TEST(ApplyStagedChanges, WritesThroughTemporaryFilesAndRemovesAfterwards) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault / "old");
  std::ofstream(vault / "old/gone.md") << "x";
  std::ofstream(vault / "keep.md") << "previous";

  ASSERT_TRUE(apply_staged_changes(vault,
                                   {in_memory(vault / "new/deep/a.md", "alpha"), in_memory(vault / "keep.md", "fresh")},
                                   {{vault / "old/gone.md"}, {vault / "never-there.md"}}));
  EXPECT_EQ(read_text(vault / "new/deep/a.md"), "alpha");
  EXPECT_EQ(read_text(vault / "keep.md"), "fresh");
  EXPECT_FALSE(fs::exists(vault / "old/gone.md"));
  for (const auto& entry : fs::recursive_directory_iterator(vault))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

// A file written where the removals of the same pass take a folder or a file away (a peer turned a folder into a
// file, or a file into a folder): those removals go first, and the folder they leave holding nothing gives way.
TEST(ApplyStagedChanges, RemovalsInAWritesWayGoFirstAndTheFolderTheyEmptyGivesWay) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault / "notes/x.md/deep");
  std::ofstream(vault / "notes/x.md/y.txt") << "synced inside";
  std::ofstream(vault / "notes/x.md/deep/z.txt") << "synced deeper";
  std::ofstream(vault / "ideas") << "a file";
  std::ofstream(vault / "other.md") << "removed last";

  auto left = apply_staged_changes(
      vault, {in_memory(vault / "notes/x.md", "now a file"), in_memory(vault / "ideas/y.txt", "now in a folder")},
      {{vault / "other.md"}, {vault / "notes/x.md/y.txt"}, {vault / "notes/x.md/deep/z.txt"}, {vault / "ideas"}});
  ASSERT_TRUE(left) << left.error().display();
  EXPECT_TRUE(left->blocked.empty());
  EXPECT_TRUE(left->changed_since_scan.empty());
  EXPECT_EQ(read_text(vault / "notes/x.md"), "now a file");
  EXPECT_EQ(read_text(vault / "ideas/y.txt"), "now in a folder");
  EXPECT_FALSE(fs::exists(vault / "other.md"));
}

TEST(ApplyStagedChanges, NeverWritesOrRemovesThroughALink) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault", outside = dir.root() / "outside";
  fs::create_directories(vault / "inner");
  fs::create_directories(outside);
  std::ofstream(outside / "victim.md") << "keep me";
  std::ofstream(vault / "inner/target.md") << "linked to";
  fs::create_directory_symlink(outside, vault / "escape");
  fs::create_directory_symlink(vault / "inner", vault / "alias");
  fs::create_symlink(outside / "victim.md", vault / "file-link.md");

  // A folder link on the way is refused, wherever it leads: it could be turned elsewhere between check and use.
  for (const char* through : {"escape/new.md", "alias/b.md", "escape/victim.md"}) {
    auto refused = apply_staged_changes(vault, {in_memory(vault / through, "x")}, {});
    ASSERT_FALSE(refused) << through;
    EXPECT_EQ(refused.error().io_code(), std::errc::too_many_symbolic_link_levels) << through;
  }
  EXPECT_FALSE(fs::exists(outside / "new.md"));
  EXPECT_FALSE(fs::exists(vault / "inner/b.md"));

  ASSERT_TRUE(apply_staged_changes(vault, {}, {{vault / "escape/victim.md"}, {vault / "alias/target.md"}}));
  EXPECT_EQ(read_text(outside / "victim.md"), "keep me");
  EXPECT_EQ(read_text(vault / "inner/target.md"), "linked to");

  // A file link is replaced as a name: what it pointed to is untouched.
  ASSERT_TRUE(apply_staged_changes(vault, {in_memory(vault / "file-link.md", "new")}, {}));
  EXPECT_FALSE(fs::is_symlink(vault / "file-link.md"));
  EXPECT_EQ(read_text(vault / "file-link.md"), "new");
  EXPECT_EQ(read_text(outside / "victim.md"), "keep me");
}

TEST(ApplyStagedChanges, ReplacedFilesKeepTheirModeAndTheSettingsFileIsOwnerOnly) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault / ".velmora");
  std::ofstream(vault / "script.sh") << "old";
  std::ofstream(vault / "private.md") << "old";
  std::ofstream(vault / ".velmora/sync-config.json") << "{}";
  fs::permissions(vault / "script.sh", static_cast<fs::perms>(0750));
  fs::permissions(vault / "private.md", static_cast<fs::perms>(0600));
  fs::permissions(vault / ".velmora/sync-config.json", static_cast<fs::perms>(0644));
  const VaultPassLock lock = pass_lock(vault);
  WriteSpool spool(vault, lock);
  auto spooled = spool.put(bytes("spooled"));
  ASSERT_TRUE(spooled && spooled->has_value());
  ASSERT_TRUE(apply_staged_changes(vault,
                                   {in_memory(vault / "script.sh", "new"), StagedWrite{vault / "private.md", {}, **spooled},
                                    in_memory(vault / ".velmora/sync-config.json", "{\"secret_key\":\"s\"}"),
                                    in_memory(vault / "notes/sync-config.json", "not a secret")},
                                   {}, &spool));
  const auto mode = [&](const char* relative) { return static_cast<unsigned>(fs::status(vault / relative).permissions()); };
  EXPECT_EQ(mode("script.sh"), 0750u);
  EXPECT_EQ(mode("private.md"), 0600u);
  EXPECT_EQ(read_text(vault / "private.md"), "spooled");
  EXPECT_EQ(mode(".velmora/sync-config.json"), 0600u);
  // A new file gets the usual mode: 0666 less the umask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(mode("notes/sync-config.json"), 0666u & ~mask);

  // A settings file that did not exist yet is owner-only from the start.
  fs::remove(vault / ".velmora/sync-config.json");
  ASSERT_TRUE(apply_staged_changes(vault, {in_memory(vault / ".velmora/sync-config.json", "{}")}, {}));
  EXPECT_EQ(mode(".velmora/sync-config.json"), 0600u);
}

// A spool file flushed early with the mode a new file gets is placed by its rename alone where that mode is due,
// and still takes the mode of a file it replaces, or of the settings file, where another one is.
TEST(ApplyStagedChanges, SpooledFilesFlushedWithTheNewFileModeEndWithTheModeTheirTargetCallsFor) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault / ".velmora");
  std::ofstream(vault / "script.sh") << "old";
  fs::permissions(vault / "script.sh", static_cast<fs::perms>(0750));
  const mode_t usual = new_vault_file_mode("notes/new.md");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(usual, 0666u & ~mask);
  EXPECT_EQ(new_vault_file_mode(".velmora/sync-config.json"), 0600u);
  struct Case {
    const char* relative;
    unsigned expected_mode;
  };
  const Case cases[] = {{"notes/new.md", usual}, {"script.sh", 0750u}, {".velmora/sync-config.json", 0600u}};
  const VaultPassLock lock = pass_lock(vault);
  WriteSpool spool(vault, lock);
  std::vector<StagedWrite> writes;
  for (const Case& c : cases) {
    auto spooled = spool.put(bytes(std::string("content of ") + c.relative), usual);
    ASSERT_TRUE(spooled && spooled->has_value());
    // Flushed with its mode before the commit: owner-only no longer.
    EXPECT_EQ(static_cast<unsigned>(fs::status(vault / ".velmora" / **spooled).permissions()), usual);
    writes.push_back(StagedWrite{vault / c.relative, {}, **spooled, std::nullopt, std::nullopt, usual});
  }
  ASSERT_TRUE(apply_staged_changes(vault, writes, {}, &spool));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(read_text(vault / c.relative), std::string("content of ") + c.relative);
    EXPECT_EQ(static_cast<unsigned>(fs::status(vault / c.relative).permissions()), c.expected_mode);
  }
}

TEST(ApplyStagedChanges, WritesPathsLongerThanTheSystemTakesAtOnce) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault);
  std::string relative;
  for (int i = 0; i < 20; ++i) relative += std::string(200, static_cast<char>('a' + i)) + "/";
  relative += std::string(250, 'n');  // a long name: its temporary file must still fit
  ASSERT_GT((vault / relative).string().size(), 4096u);
  ASSERT_TRUE(apply_staged_changes(vault, {in_memory(vault / relative, "deep")}, {}));
  auto read = read_local_file(vault / relative);
  ASSERT_TRUE(read) << read.error().display();
  EXPECT_EQ(*read, "deep");
  ASSERT_TRUE(apply_staged_changes(vault, {}, {{vault / relative}}));
  EXPECT_FALSE(*local_path_exists(vault / relative));
}

TEST(ApplyStagedChanges, FirstFailingWriteStopsTheRest) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault / "inner");
  fs::create_directory_symlink(vault / "inner", vault / "link");
  std::ofstream(vault / "remove-me.md") << "x";
  auto failed = apply_staged_changes(
      vault, {in_memory(vault / "first.md", "1"), in_memory(vault / "link/child.md", "2"), in_memory(vault / "third.md", "3")},
      {{vault / "remove-me.md"}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), SyncError::Io);
  EXPECT_NE(failed.error().detail().find("(path: "), std::string::npos);
  EXPECT_TRUE(fs::exists(vault / "first.md"));
  EXPECT_FALSE(fs::exists(vault / "third.md"));
  EXPECT_TRUE(fs::exists(vault / "remove-me.md"));
}

// A write whose folder is a file (made one since the pass looked, or written by the same pass just before) is
// passed over with what stands there; the other writes and the removals go ahead.
TEST(ApplyStagedChanges, AWriteWhoseFolderIsAFileIsPassedOverAndTheRestIsMade) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault / "notes");
  std::ofstream(vault / "notes/plain") << "a plain file, not a folder";
  std::ofstream(vault / "remove-me.md") << "x";
  auto applied = apply_staged_changes(vault,
                                      {in_memory(vault / "notes/plain/deep/child.md", "1"),
                                       in_memory(vault / "notes/new.md", "a file now"),
                                       in_memory(vault / "notes/new.md/below.txt", "2"),
                                       in_memory(vault / "third.md", "3")},
                                      {{vault / "remove-me.md"}});
  ASSERT_TRUE(applied) << applied.error().display();
  ASSERT_EQ(applied->blocked.size(), 2u);
  EXPECT_EQ(applied->blocked[0].path, "notes/plain/deep/child.md");
  EXPECT_EQ(applied->blocked[0].why.display(), "io: a file stands where a synced file's folder goes (path: notes/plain)");
  EXPECT_EQ(applied->blocked[1].path, "notes/new.md/below.txt");
  EXPECT_EQ(applied->blocked[1].why.display(), "io: a file stands where a synced file's folder goes (path: notes/new.md)");
  EXPECT_TRUE(applied->changed_since_scan.empty());
  EXPECT_EQ(read_text(vault / "notes/plain"), "a plain file, not a folder");
  EXPECT_EQ(read_text(vault / "notes/new.md"), "a file now");
  EXPECT_EQ(read_text(vault / "third.md"), "3");
  EXPECT_FALSE(fs::exists(vault / "remove-me.md"));
}

TEST(ApplyStagedChanges, SpooledContentIsPlacedByRenameAndUnplacedSpoolFilesGo) {
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault / ".velmora");
  std::ofstream(vault / ".velmora/.sync-staged.tmp-0badf00d") << "left by a crash";
  {
    const VaultPassLock lock = pass_lock(vault);
    WriteSpool spool(vault, lock);
    EXPECT_FALSE(fs::exists(vault / ".velmora/.sync-staged.tmp-0badf00d"));
    auto placed = spool.put(bytes("downloaded"));
    auto dropped = spool.put(bytes("never placed"));
    ASSERT_TRUE(placed && placed->has_value());
    ASSERT_TRUE(dropped && dropped->has_value());
    ASSERT_TRUE(apply_staged_changes(vault, {StagedWrite{vault / "notes/n.md", {}, **placed}}, {}, &spool));
    EXPECT_EQ(read_text(vault / "notes/n.md"), "downloaded");
    EXPECT_TRUE(fs::exists(vault / ".velmora" / **dropped));
  }
  std::size_t left = 0;
  for (const auto& item : fs::directory_iterator(vault / ".velmora"))
    left += item.path().filename() != fs::path(kPassLockFile).filename();
  EXPECT_EQ(left, 0u) << "spool files outlived their pass";

  // Without a ".velmora" folder of its own the spool keeps nothing and the caller holds the bytes.
  const fs::path bare = dir.root() / "bare";
  fs::create_directories(bare);
  // (The lock of a vault would make its ".velmora" folder: this spool goes with another vault's lock.)
  fs::create_directories(dir.root() / "elsewhere");
  const VaultPassLock elsewhere = pass_lock(dir.root() / "elsewhere");
  WriteSpool none(bare, elsewhere);
  auto kept = none.put(bytes("x"));
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->has_value());
}

// A new spool removes the spool files a crash left in ".velmora", in this version's form and an earlier one's, and
// nothing else: a name that only looks like one is a vault file the scan lists, which a peer may have put there.
TEST(ApplyStagedChanges, ASpoolRemovesOnlySpoolFilesTheScanNeverLists) {
  const struct {
    const char* name;
    bool removed;
  } cases[] = {
      {".sync-staged.velmora-0123cdef.tmp", true},
      {".sync-staged.tmp-0123abcd", true},
      {".sync-staged.tmp-xxxxxxxx", false},
      {".sync-staged.tmp-0123ABCD", false},
      {".sync-staged.tmp-0123abc", false},
      {".sync-staged.tmp-0123abcd.md", false},
      {".sync-staged.velmora-0123CDEF.tmp", false},
      {".sync-staged.velmora-0123cdef.tmp.md", false},
  };
  testing::TempVault dir;
  const fs::path vault = dir.root() / "vault";
  fs::create_directories(vault / ".velmora");
  for (const auto& c : cases) std::ofstream(vault / ".velmora" / c.name) << c.name;
  const VaultPassLock lock = pass_lock(vault);
  WriteSpool spool(vault, lock);
  for (const auto& c : cases) {
    EXPECT_EQ(!fs::exists(vault / ".velmora" / c.name), c.removed) << c.name;
    EXPECT_EQ(is_never_scanned(std::string(".velmora/") + c.name), c.removed) << c.name;
  }
}

// What a scan would have recorded of the vault file `path` as it is now.
ExpectedFile scanned(const fs::path& path) {
  auto metadata = local_file_metadata(path);
  auto bytes = read_local_file(path);
  EXPECT_TRUE(metadata && bytes) << path;
  return ExpectedFile{true, metadata->size, metadata->modified, content_hash(*bytes), metadata->identity};
}

// A save after the scan is never written over or removed, whatever form it takes; a file that is still as scanned,
// or holds the scanned bytes again, is.
TEST(ApplyStagedChanges, LeavesAFileThatIsNoLongerAsTheScanFoundIt) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> after_scan;  // given the file's path; nothing for a file left as it was
    bool made;                                          // whether the staged change is still made
    bool scanned_absent = false;                        // the scan found no file there
  };
  const auto later = [](const fs::path& file) {
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  };
  // Same size, and the modification time set back to what the scan saw: a tool that keeps times, or a file system
  // whose times are too coarse to tell the save apart.
  const auto same_size_same_time = [](const fs::path& f, bool in_place) {
    const auto scanned_time = fs::last_write_time(f);
    const fs::path written = in_place ? f : f.parent_path() / "copied.md";
    std::ofstream(written) << "SCANNED";
    fs::last_write_time(written, scanned_time);
    if (!in_place) fs::rename(written, f);
  };
  const Case cases[] = {
      {"left as it was", nullptr, true},
      {"saved with other text", [](const fs::path& f) { std::ofstream(f) << "the user's newer text"; }, false},
      {"saved in place with text of the same size, its time kept",
       [&](const fs::path& f) { same_size_same_time(f, true); }, false},
      {"replaced by a copy of the same size and time", [&](const fs::path& f) { same_size_same_time(f, false); },
       false},
      {"saved again with the same text", [&](const fs::path& f) { later(f); }, true},
      {"removed", [](const fs::path& f) { fs::remove(f); }, false},
      {"its folder removed", [](const fs::path& f) { fs::remove_all(f.parent_path()); }, false},
      {"replaced by a link", [](const fs::path& f) { fs::remove(f); fs::create_symlink("elsewhere", f); }, false},
      {"created where the scan found nothing", [](const fs::path& f) { std::ofstream(f) << "new"; }, false, true},
      {"still absent", nullptr, true, true},
  };
  for (const bool spooled : {false, true}) {
    for (const bool removal : {false, true}) {
      for (const Case& c : cases) {
        if (removal && c.scanned_absent) continue;  // a pass removes only what its scan found
        SCOPED_TRACE(::testing::Message() << c.what
                                          << (removal ? ", removal" : spooled ? ", spooled write" : ", write"));
        testing::TempVault dir;
        const fs::path vault = dir.root() / "vault";
        fs::create_directories(vault / ".velmora");
        fs::create_directories(vault / "notes");
        const fs::path file = vault / "notes/n.md";
        ExpectedFile expected;
        if (!c.scanned_absent) {
          std::ofstream(file) << "scanned";
          expected = scanned(file);
        }
        if (c.after_scan) c.after_scan(file);
        const bool exists_before = fs::exists(fs::symlink_status(file));
        const bool folder_before = fs::exists(file.parent_path());
        const std::string before = exists_before ? read_text(file) : "";

        Result<UnappliedChanges> left = UnappliedChanges{};
        {
          const VaultPassLock lock = pass_lock(vault);
          WriteSpool spool(vault, lock);
          if (removal) {
            left = apply_staged_changes(vault, {}, {{file, expected}});
          } else if (spooled) {
            auto put = spool.put(bytes("from the pass"));
            ASSERT_TRUE(put && put->has_value());
            left = apply_staged_changes(vault, {StagedWrite{file, {}, **put, expected}}, {}, &spool);
          } else {
            left = apply_staged_changes(vault, {StagedWrite{file, bytes("from the pass"), {}, expected}}, {});
          }
        }
        ASSERT_TRUE(left) << left.error().display();
        if (c.made) {
          EXPECT_TRUE(left->changed_since_scan.empty());
          if (removal) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
          } else {
            EXPECT_EQ(read_text(file), "from the pass");
          }
        } else {
          EXPECT_EQ(left->changed_since_scan, std::vector<std::string>{"notes/n.md"});
          EXPECT_EQ(fs::exists(fs::symlink_status(file)), exists_before);
          if (exists_before && !fs::is_symlink(file)) EXPECT_EQ(read_text(file), before);
          EXPECT_EQ(fs::exists(file.parent_path()), folder_before) << "a folder was made for nothing";
        }
        // Nothing of the pass's is left behind in the vault's folders.
        for (const auto& entry : fs::recursive_directory_iterator(vault))
          EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
      }
    }
  }
}

}  // namespace
}  // namespace vault_sync
