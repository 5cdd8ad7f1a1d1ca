/*
 * Runs the loaders and savers of the `.velmora` state files against a temporary vault on disk. The
 * tests plant raw bytes, a missing file or a folder under a file's name, then check which of these
 * count as an empty state and which come back as an error of a given kind. Values that are saved
 * are loaded again and compared, and several tests also compare the raw file text. Steps within a
 * test build on what earlier steps left in the vault, so their order matters.
 */
#include "state/state_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "local/local_files.h"
#include "support/temp_vault.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;
using testing::TempVault;

TEST(DeviceId, CreatedOnceThenReadTrimmed) {
  TempVault v;
  auto made = load_or_create_device_id(v.root());  // no .velmora folder yet
  ASSERT_TRUE(made.ok()) << made.error().display();
  // A hyphenated UUID is 36 characters long. Its version digit follows groups of 8 and 4 digits
  // with their hyphens, so it sits at index 8 + 1 + 4 + 1 = 14, and '4' marks a random UUID.
  EXPECT_EQ(made->size(), 36u);
  EXPECT_EQ((*made)[14], '4');
  EXPECT_EQ(read_local_file(v.path(".velmora/device-id")).value(), made.value());
  // A second call must return the stored id: a new one on each start would make this device look
  // like another.
  EXPECT_EQ(load_or_create_device_id(v.root()).value(), made.value());

  v.write(".velmora/device-id", "  abc-123\n");
  EXPECT_EQ(load_or_create_device_id(v.root()).value(), "abc-123");
  // The bytes E3 80 80 are U+3000, the ideographic space, so trimming has to cover Unicode white
  // space and not just ASCII. A blank file yields an empty id; it does not cause a new one to be
  // made.
  v.write(".velmora/device-id", " \t\xE3\x80\x80\n");
  EXPECT_EQ(load_or_create_device_id(v.root()).value(), "");
  EXPECT_EQ(read_local_file(v.path(".velmora/device-id")).value(), " \t\xE3\x80\x80\n");  // left unchanged

  // The byte FF occurs nowhere in valid UTF-8. Two good bytes precede it, hence index 2 in the
  // message.
  v.write(".velmora/device-id", "ab\xff");
  const auto bad = load_or_create_device_id(v.root());
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().display(), "manifest: invalid device-id encoding: invalid utf-8 sequence of 1 bytes from index 2");
}

TEST(SyncStateFile, MissingEmptyBrokenAndRoundTrip) {
  TempVault v;
  EXPECT_EQ(load_sync_state(v.root()).value(), SyncState{});
  v.write(kSyncStateFile, "");
  EXPECT_EQ(load_sync_state(v.root()).value(), SyncState{});
  // The text is 17 characters long, so the missing field is reported at the closing brace, where
  // the object ends without it.
  v.write(kSyncStateFile, "{\"device_id\":\"d\"}");
  EXPECT_EQ(load_sync_state(v.root()).error().display(), "json: missing field `last_synced_manifest` at line 1 column 17");

  SyncState s;
  s.device_id = "dev";
  s.last_sync_time = UtcTime{1, 2};
  s.shard_etags["manifests/m1"] = "e";
  ASSERT_TRUE(save_sync_state(v.root(), s).ok());
  EXPECT_EQ(load_sync_state(v.root()).value(), s);
  EXPECT_EQ(read_local_file(v.path(kSyncStateFile)).value(), serialize_sync_state(s));

  // The file has to go first, since a folder cannot be created under a name that a file holds.
  fs::remove(v.path(kSyncStateFile));
  fs::create_directory(v.path(kSyncStateFile));  // present but cannot be read as a file
  const auto unreadable = load_sync_state(v.root());
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error().kind(), SyncError::Io);
  EXPECT_TRUE(unreadable.error().display().ends_with("(path: " + v.path(kSyncStateFile).string() + ")"));
}

// Large states are written piece by piece: the pieces must join into exactly the whole text.
TEST(SyncStateFile, LargeStatesWrittenInPiecesReadBackWhole) {
  TempVault v;
  SyncState state;
  state.device_id = "device-a";
  state.last_sync_time = UtcTime{1'700'000'000, 5};
  state.shard_etags["manifests/m0"] = "etag-0";
  FileHashCache cache;
  for (int i = 0; i < 3000; ++i) {
    // The quotes in the path make the serializer escape them, so escapes are spread throughout the
    // long text.
    const std::string path = "notes/note \"" + std::to_string(i) + "\".md";
    // `i % 6` moves the repeated letter through 'a' to 'f', which keeps each hash made of hex
    // digits.
    state.last_synced_manifest.files["key-" + std::to_string(i)] =
        ManifestEntry{path, Zone::Mutable, "sha256:" + std::string(64, 'a' + i % 6), {1'700'000'000 + i, 0}, "d", 1};
    cache.entries[path] = CachedEntry{static_cast<std::uint64_t>(i), "sha256:" + std::string(64, 'b'), 10};
  }
  // Guards the test itself: the text must exceed 262,144 bytes, or the save might not be split
  // into several pieces.
  ASSERT_GT(serialize_sync_state(state).size(), 4u * 64 * 1024);
  ASSERT_TRUE(save_sync_state(v.root(), state).ok());
  EXPECT_EQ(read_local_file(v.path(kSyncStateFile)).value(), serialize_sync_state(state));
  EXPECT_EQ(load_sync_state(v.root()).value(), state);
  ASSERT_TRUE(save_hash_cache(cache, v.root()).ok());
  EXPECT_EQ(load_hash_cache(v.root())->entries, cache.entries);
}

TEST(HashCacheAndJournalFiles, UnreadableGivesEmptyButCorruptFails) {
  TempVault v;
  EXPECT_TRUE(load_hash_cache(v.root())->entries.empty());
  EXPECT_TRUE(load_change_journal(v.root())->changed.empty());
  v.write(kHashCacheFile, "");
  v.write(kChangeJournalFile, "");
  EXPECT_TRUE(load_hash_cache(v.root())->entries.empty());
  EXPECT_TRUE(load_change_journal(v.root())->changed.empty());

  // For the hash cache a folder in the file's place still loads successfully, whereas the sync
  // state and the session queue report Io for the same obstacle.
  fs::remove(v.path(kHashCacheFile));
  fs::create_directory(v.path(kHashCacheFile));
  EXPECT_TRUE(load_hash_cache(v.root()).ok());
  fs::remove(v.path(kHashCacheFile));

  // This is well-formed JSON, but a size of -1 is refused, and that fails the load rather than
  // dropping the entry.
  v.write(kHashCacheFile, "{\"entries\":{\"a\":{\"mtime_secs\":1,\"hash\":\"h\",\"size\":-1}}}");
  EXPECT_EQ(load_hash_cache(v.root()).error().kind(), SyncError::Json);
  // The journal holds a set of paths: "a" listed twice loads as one.
  v.write(kChangeJournalFile, "{\"changed\":[\"a\",\"a\"]}");
  EXPECT_EQ(load_change_journal(v.root())->changed.size(), 1u);
  v.write(kChangeJournalFile, "not json");
  EXPECT_TRUE(load_change_journal(v.root()).error().display().starts_with("json: "));

  FileHashCache cache;
  hash_cache_insert(cache, "notes/a.md", 5, "sha256:x", 1);
  ASSERT_TRUE(save_hash_cache(cache, v.root()).ok());
  const auto loaded = load_hash_cache(v.root());
  EXPECT_EQ(loaded->entries, cache.entries);
  // `touched` is not restored from the file, so a loaded cache starts with none.
  EXPECT_TRUE(loaded->touched.empty());
  ASSERT_TRUE(save_change_journal({}, v.root()).ok());
  EXPECT_EQ(read_local_file(v.path(kChangeJournalFile)).value(), "{\"changed\":[]}");
}

TEST(SessionQueueFile, NotFoundIsEmptyOtherErrorsFail) {
  TempVault v;
  EXPECT_TRUE(load_session_queue(v.root())->entries.empty());
  v.write(kSessionQueueFile, "");
  EXPECT_TRUE(load_session_queue(v.root())->entries.empty());
  // `content` is a list of byte values, and 256 is one more than a byte can hold.
  v.write(kSessionQueueFile, "{\"entries\":{\"k\":{\"path\":\"p\",\"content\":[256],\"enqueued_at\":\"x\"}}}");
  EXPECT_EQ(load_session_queue(v.root()).error().kind(), SyncError::Json);
  fs::remove(v.path(kSessionQueueFile));
  fs::create_directory(v.path(kSessionQueueFile));
  EXPECT_EQ(load_session_queue(v.root()).error().kind(), SyncError::Io);
}

TEST(StateFiles, SavesFailAsIoWhenTheFolderCannotTakeThem) {
  TempVault v;
  // With a regular file under the folder's name, no path below it can be opened or created.
  v.write(".velmora", "a file where the folder should be");
  const auto saved = save_change_journal({}, v.root());
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().kind(), SyncError::Io);
  EXPECT_EQ(save_sync_state(v.root(), {}).error().kind(), SyncError::Io);
  const auto id = load_or_create_device_id(v.root());  // the probe itself fails: not a folder
  ASSERT_FALSE(id.ok());
  EXPECT_EQ(id.error().display(), "io: Not a directory");
  // The failed calls must leave the obstructing file as it was, not replace it with a folder.
  EXPECT_EQ(read_local_file(v.path(".velmora")).value(), "a file where the folder should be");
}

}  // namespace
}  // namespace vault_sync
