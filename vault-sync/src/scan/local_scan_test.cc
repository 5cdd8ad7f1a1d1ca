#include "scan/local_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "paths/vault_paths.h"
#include "scan/content_hash.h"
#include "state/sync_files.h"
#include "support/temp_vault.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;
using testing::TempVault;

const std::string kEmptyHash = "sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr long long kLongAgo = 1'600'000'000;  // 2020: well before any test's clock

UtcTime fixed_clock() { return {1'700'000'000, 0}; }

std::map<std::string, LocalFileEntry> by_path(const std::vector<LocalFileEntry>& entries) {
  std::map<std::string, LocalFileEntry> out;
  for (const auto& e : entries) out[e.path] = e;
  return out;
}

TEST(LocalScan, EmptyAndMissingVaultsGiveNothing) {
  TempVault v;
  FileHashCache cache;
  EXPECT_TRUE(scan_local_files(v.root(), cache)->files.empty());
  EXPECT_TRUE(scan_local_files(v.path("missing"), cache)->files.empty());
}

TEST(LocalScan, SkipsTheInternalFilesOnly) {
  TempVault v;
  for (const char* internal : {".velmora/sync-state.json", ".velmora/device-id", ".velmora/sync.key",
                               ".velmora/session-queue.json", ".velmora/sync-hash-cache.json",
                               ".velmora/change-journal.json", ".velmora/sync-pending-merges.json",
                               ".velmora/starter-notes.json", ".velmora/sync-pass.lock"})
    v.write(internal, "x");
  v.write(".velmora/.sync-state.json.velmora-0a1b2c3d.tmp", "left by a crash");
  for (const char* scanned : {".velmora/sync-config.json", ".velmora/workspace.json", "sub/.velmora/sync.key",
                              ".velmora/.notes.tmp-xyz", "x.tmp-0a1b2c3d",
                              ".velmora/Device-id", ".Velmora/device-id", ".velmora/content/calendar/e.md"})
    v.write(scanned, "");
  FileHashCache cache;
  const auto scanned = scan_local_files(v.root(), cache, fixed_clock);
  ASSERT_TRUE(scanned.ok()) << scanned.error().display();
  const auto entries = by_path(scanned->files);
  std::vector<std::string> paths;
  for (const auto& [p, e] : entries) paths.push_back(p);
  EXPECT_EQ(paths, (std::vector<std::string>{".Velmora/device-id", ".velmora/.notes.tmp-xyz", ".velmora/Device-id",
                                             ".velmora/content/calendar/e.md", ".velmora/sync-config.json",
                                             ".velmora/workspace.json", "sub/.velmora/sync.key", "x.tmp-0a1b2c3d"}));
  EXPECT_EQ(entries.at(".velmora/workspace.json").hash, kEmptyHash);
  EXPECT_EQ(entries.at(".velmora/workspace.json").size, 0u);
}

// The temporary file of a save (the host's, or the sync side's own) is never a vault file, in whatever folder it
// stands: a scan may meet one while its save runs, and a save cut short leaves one. Those old enough to be such
// leftovers are named for the pass to remove. A file of another program's or the user's whose name merely has the
// form of an earlier version's temporaries is a vault file, except inside `.velmora`, where the program alone writes.
TEST(LocalScan, SkipsTheProgramsOwnTemporaryFilesAndNamesTheOldOnes) {
  TempVault v;
  const long long now = fixed_clock().seconds;
  const struct {
    const char* path;
    long long modified;
  } temporaries[] = {
      {"notes/.a.md.velmora-0a1b2c3d.tmp", now},                                      // a save under way
      {"notes/.b.md.velmora-abcdef12.tmp", now - kTemporaryLeftoverAgeSeconds + 1},  // a slow one
      {".velmora/.today.json.velmora-00000000.tmp", now - 3600},
      {"deep/er/.c.md.velmora-0a1b2c3d.tmp", now - kTemporaryLeftoverAgeSeconds},
      {".n.md.velmora-ffffffff.tmp", kLongAgo},
      {".velmora/.today.json.Xy12ab34.tmp", kLongAgo},      // an earlier version's, in the program's own folder
      {".velmora/.sync-state.json.tmp-0a1b2c3d", kLongAgo},
  };
  for (const auto& t : temporaries) {
    v.write(t.path, "part of a save");
    v.set_mtime(t.path, t.modified);
  }
  v.write("notes/a.md", "a");
  v.write("notes/.hidden.tmp", "a file of the user's");
  v.write("notes/.draft.md.Xy12ab34.tmp", "another program's file");
  v.write("notes/.n.md.tmp-0a1b2c3d", "another program's file");
  v.set_mtime("notes/.n.md.tmp-0a1b2c3d", kLongAgo);
  FileHashCache cache;
  const auto scanned = scan_local_files(v.root(), cache, fixed_clock);
  ASSERT_TRUE(scanned.ok()) << scanned.error().display();
  std::vector<std::string> paths;
  for (const auto& [p, e] : by_path(scanned->files)) paths.push_back(p);
  EXPECT_EQ(paths, (std::vector<std::string>{"notes/.draft.md.Xy12ab34.tmp", "notes/.hidden.tmp",
                                             "notes/.n.md.tmp-0a1b2c3d", "notes/a.md"}));
  auto leftovers = scanned->leftover_temporaries;
  std::sort(leftovers.begin(), leftovers.end());
  EXPECT_EQ(leftovers, (std::vector<std::string>{".n.md.velmora-ffffffff.tmp", ".velmora/.sync-state.json.tmp-0a1b2c3d",
                                                 ".velmora/.today.json.Xy12ab34.tmp",
                                                 ".velmora/.today.json.velmora-00000000.tmp",
                                                 "deep/er/.c.md.velmora-0a1b2c3d.tmp"}));
  EXPECT_FALSE(cache.entries.contains("notes/.a.md.velmora-0a1b2c3d.tmp"));
}

TEST(LocalScan, TellsThePathsItNeverLists) {
  for (const char* path : {".velmora/sync-state.json", ".velmora/device-id", "notes/.a.md.velmora-0a1b2c3d.tmp",
                           ".velmora/.today.json.Xy12ab34.tmp", ".velmora/.sync.key.tmp-0badf00d"})
    EXPECT_TRUE(is_never_scanned(path)) << path;
  for (const char* path : {"notes/.a.md.Xy12ab34.tmp", "notes/.a.md.tmp-0badf00d", ".velmora/sync-config.json",
                           ".velmora/sub/.a.md.Xy12ab34.tmp", "sub/.velmora/device-id", "notes/a.md"})
    EXPECT_FALSE(is_never_scanned(path)) << path;
}

TEST(LocalScan, DoesNotLoopThroughFolderLinks) {
  TempVault v;
  v.write("notes/a.md", "a");
  fs::create_symlink(v.root(), v.path("notes/back-to-root"));
  fs::create_symlink(v.path("notes"), v.path("notes/self"));
  FileHashCache cache;
  const auto scanned = scan_local_files(v.root(), cache, fixed_clock);
  ASSERT_TRUE(scanned.ok()) << scanned.error().display();
  ASSERT_EQ(scanned->files.size(), 1u);
  EXPECT_EQ(scanned->files.front().path, fs::path("notes/a.md"));
}

TEST(LocalScan, RehashesOnlyWhenSizeOrModificationSecondChanges) {
  TempVault v;
  v.write("n.md", "one");
  v.set_mtime("n.md", kLongAgo, 100);
  FileHashCache cache;
  const std::string first = scan_local_files(v.root(), cache, fixed_clock)->files.front().hash;
  EXPECT_EQ(cache.touched, std::vector<std::string>{"n.md"});
  EXPECT_EQ(cache.entries.at("n.md").mtime_secs, static_cast<std::uint64_t>(kLongAgo));
  clear_touched_paths(cache);

  // Same size, same second (other nanoseconds): the cached hash stands although the bytes changed.
  v.write("n.md", "two");
  v.set_mtime("n.md", kLongAgo, 900'000'000);
  EXPECT_EQ(scan_local_files(v.root(), cache, fixed_clock)->files.front().hash, first);
  EXPECT_TRUE(cache.touched.empty());

  // One second later: read and hashed again, key touched again.
  v.set_mtime("n.md", kLongAgo + 1);
  const std::string second = scan_local_files(v.root(), cache, fixed_clock)->files.front().hash;
  EXPECT_NE(second, first);
  EXPECT_EQ(cache.touched, std::vector<std::string>{"n.md"});

  // Another size within the same second: hashed again too.
  v.write("n.md", "three");
  v.set_mtime("n.md", kLongAgo + 1);
  EXPECT_NE(scan_local_files(v.root(), cache, fixed_clock)->files.front().hash, second);
  EXPECT_EQ(cache.entries.at("n.md").size, 5u);
}

TEST(LocalScan, SameSecondHashIsNotSavedSoTheNextScanRehashes) {
  TempVault v;
  v.write("fresh.md", "v1");
  v.write("old.md", "o");
  v.set_mtime("fresh.md", 1'700'000'000, 500);  // modified in the clock's own second
  v.set_mtime("old.md", kLongAgo);
  FileHashCache cache;
  ASSERT_TRUE(scan_local_files(v.root(), cache, fixed_clock).ok());
  EXPECT_EQ(cache.entries.size(), 2u);  // both usable in memory
  const std::string saved = serialize_file_hash_cache(cache);
  EXPECT_EQ(saved.find("fresh.md"), std::string::npos) << saved;
  EXPECT_NE(saved.find("old.md"), std::string::npos) << saved;

  // A same-second, same-size rewrite is caught by the next scan over the saved cache.
  v.write("fresh.md", "v2");
  v.set_mtime("fresh.md", 1'700'000'000, 900);
  auto parsed = file_hash_cache_from_json(saved);
  ASSERT_TRUE(parsed.ok());
  FileHashCache& reloaded = *parsed;
  const auto entries = by_path(scan_local_files(v.root(), reloaded, [] { return UtcTime{1'700'000'005, 0}; })->files);
  EXPECT_EQ(entries.at("fresh.md").hash, content_hash("v2"));
  EXPECT_EQ(reloaded.touched, std::vector<std::string>{"fresh.md"});
  EXPECT_TRUE(reloaded.unsettled.empty());
}

TEST(LocalScan, AWriteDuringTheScanNeverLeavesAStaleHashInTheSavedCache) {
  // Another program rewrites the file (same size, same modification second) just before the clock ticks into
  // the next second; here the clock itself plays that writer. Whenever the scan reads its clock, the saved cache
  // must not keep a hash of bytes the file no longer holds.
  constexpr long long kSecond = 1'700'000'000;
  TempVault v;
  v.write("n.md", "v1");
  v.set_mtime("n.md", kSecond, 100);
  const auto writer_then_tick = [&v] {
    v.write("n.md", "v2");
    v.set_mtime("n.md", kSecond, 900'000'000);
    return UtcTime{kSecond + 1, 0};
  };
  FileHashCache cache;
  ASSERT_TRUE(scan_local_files(v.root(), cache, writer_then_tick).ok());
  auto reloaded = file_hash_cache_from_json(serialize_file_hash_cache(cache));
  ASSERT_TRUE(reloaded.ok());
  const auto rescanned = scan_local_files(v.root(), *reloaded, [] { return UtcTime{kSecond + 5, 0}; });
  ASSERT_TRUE(rescanned.ok());
  EXPECT_EQ(rescanned->files.front().hash, content_hash("v2"));
}

TEST(LocalScan, BeforeTheEpochCachesSecondZero) {
  TempVault v;
  v.write("old.md", "x");
  v.set_mtime("old.md", -86400);
  FileHashCache cache;
  ASSERT_TRUE(scan_local_files(v.root(), cache, fixed_clock).ok());
  EXPECT_EQ(cache.entries.at("old.md").mtime_secs, 0u);
}

TEST(LocalScan, SkipsUnsyncableNamesWithOneLine) {
  TempVault v;
  v.write("good.md", "g");
  v.write("back\\slash.md", "b");
  v.write("bad\xff.md", "x");
  FileHashCache cache;
  ::testing::internal::CaptureStderr();
  const auto scanned = scan_local_files(v.root(), cache, fixed_clock);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(scanned.ok()) << scanned.error().display();
  ASSERT_EQ(scanned->files.size(), 1u);
  EXPECT_EQ(scanned->files.front().path, fs::path("good.md"));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_NE(err.find("back\\slash.md"), std::string::npos) << err;
  EXPECT_NE(err.find("bad\xEF\xBF\xBD.md"), std::string::npos) << err;
  EXPECT_EQ(cache.entries.size(), 1u);
}

TEST(LocalScan, AFileThatCannotBeReadIsReportedNotLeftOut) {
  TempVault v;
  v.write("good.md", "g");
  fs::create_directories(v.path("notes"));
  // A regular file by its metadata whose first read would fail (address 0 of this process is never mapped), behind
  // a link that leads outside the vault: the scan does not even try it.
  fs::create_symlink("/proc/self/mem", v.path("notes/unreadable.md"));
  FileHashCache cache;
  const auto scanned = scan_local_files(v.root(), cache, fixed_clock);
  ASSERT_TRUE(scanned.ok()) << scanned.error().display();
  ASSERT_EQ(scanned->files.size(), 1u);
  EXPECT_EQ(scanned->files.front().path, fs::path("good.md"));
  ASSERT_EQ(scanned->unreadable.size(), 1u);
  EXPECT_EQ(scanned->unreadable.front().path, "notes/unreadable.md");
  EXPECT_EQ(scanned->unreadable.front().reason, kLinkOutsideVaultReason);
  EXPECT_FALSE(cache.entries.contains("notes/unreadable.md"));
}

// This device's own files, the settings and anything else in `.velmora` travel under their own names or not at
// all: a link to any of them is reported, never read; what lies too deep to sync is reported apart, for the user.
TEST(LocalScan, LinksIntoVelmoraAreNeverReadAndWhatLiesTooDeepIsReportedApart) {
  TempVault v;
  v.write("notes/a.md", "a");
  std::vector<std::string> links;
  for (const SyncFile& file : kSyncFiles) {
    v.write(std::string(file.path), "this device's own");
    const std::string link = "notes/" + std::string(file.name()) + ".md";
    fs::create_symlink("../" + std::string(file.path), v.path(link));
    links.push_back(link);
  }
  v.write(".velmora/workspace.json", "{}");
  fs::create_symlink("../.velmora", v.path("notes/app"));
  fs::create_symlink("workspace.json", v.path(".velmora/alias.json"));
  links.insert(links.end(), {"notes/app", ".velmora/alias.json"});
  testing::make_nested_folders(v.path("notes"), 300, "deep.md", "too deep");
  FileHashCache cache;
  const auto scanned = scan_local_files(v.root(), cache, fixed_clock);
  ASSERT_TRUE(scanned.ok()) << scanned.error().display();
  std::vector<std::string> paths;
  for (const auto& file : scanned->files) paths.push_back(file.path);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{".velmora/sync-config.json", ".velmora/workspace.json", "notes/a.md"}));
  std::vector<std::string> unreadable;
  for (const auto& item : scanned->unreadable) {
    EXPECT_EQ(item.reason, kLinkIntoAppFolderReason) << item.path;
    unreadable.push_back(item.path);
  }
  std::sort(unreadable.begin(), unreadable.end());
  std::sort(links.begin(), links.end());
  EXPECT_EQ(unreadable, links);
  std::string deep = "notes";
  for (std::size_t i = 1; i < kMaxVaultPathDepth; ++i) deep += "/d";
  ASSERT_EQ(scanned->unsyncable.size(), 1u);
  EXPECT_EQ(scanned->unsyncable[0].path, deep);
  EXPECT_EQ(scanned->unsyncable[0].reason, kTooDeepReason);
}

// A hard link is the very file under a second name: one to a file of the program's own in `.velmora` (this
// device's key, id and state, the bucket settings) is no note, and is left out like a link into that folder; the
// file under its own name is scanned as ever.
TEST(LocalScan, HardLinksToTheProgramsOwnFilesAreLeftOut) {
  TempVault v;
  v.write("notes/a.md", "a");
  std::vector<std::string> links;
  for (const SyncFile& file : kSyncFiles) {
    v.write(std::string(file.path), "this device's own " + std::string(file.name()));
    const std::string link = "notes/" + std::string(file.name()) + ".md";
    fs::create_hard_link(v.path(file.path), v.path(link));
    links.push_back(link);
  }
  fs::create_hard_link(v.path(kSyncKeyFile), v.path(".velmora/key-copy.json"));
  links.push_back(".velmora/key-copy.json");
  FileHashCache cache;
  const auto scanned = scan_local_files(v.root(), cache, fixed_clock);
  ASSERT_TRUE(scanned.ok()) << scanned.error().display();
  std::vector<std::string> paths;
  for (const auto& file : scanned->files) paths.push_back(file.path);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{".velmora/sync-config.json", "notes/a.md"}));
  std::vector<std::string> unreadable;
  for (const auto& item : scanned->unreadable) {
    EXPECT_EQ(item.reason, kHardLinkToAppFileReason) << item.path;
    unreadable.push_back(item.path);
  }
  std::sort(unreadable.begin(), unreadable.end());
  std::sort(links.begin(), links.end());
  EXPECT_EQ(unreadable, links);
}

}  // namespace
}  // namespace vault_sync
