// The bucket clean-ups against moto: one device syncs a vault, the bucket gets objects no manifest entry needs, and
// garbage collection or a reset clears them.

#include "sync/bucket_cleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "crypto/random.h"
#include "manifest/remote_manifest.h"
#include "store/object_requests.h"
#include "support/s3_test_server.h"
#include "support/sync_device.h"
#include "support/temp_vault.h"
#include "sync/gc_candidates.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;
using testing::SyncDevice;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Gives each test its own random master key, temporary root and device, with the vault in a
// subfolder so that a second device can sync beside it under the same root.
class BucketCleanupOnMoto : public ::testing::Test {
 protected:
  void SetUp() override {
    // The objects these tests collect were written a moment ago; in use, collection waits an hour for them.
    setenv(kTestGcMinimumAgeVariable, "0", 1);
    fill_random(key_.span());
    auto server = testing::started_server("moto");
    ASSERT_TRUE(server) << server.error().display();
    server_ = *server;
    auto bucket = testing::create_bucket(server_, "cleanup");
    ASSERT_TRUE(bucket) << bucket.error().display();
    bucket_ = *bucket;
    // The device gets a callable that builds a store on demand. It captures the fixture, which
    // owns the device and so outlives it.
    device_ = std::make_unique<SyncDevice>(vault(), [this] { return store(); }, key_);
  }

  // The environment belongs to the whole process, so a value left behind would change the minimum
  // age for tests that run later.
  void TearDown() override { unsetenv(kTestGcMinimumAgeVariable); }

  R2Store store() const { return testing::store_on(server_, bucket_); }
  fs::path vault() const { return root_.root() / "vault"; }
  SyncEngine engine() const { return SyncEngine{store(), vault(), std::nullopt, key_}; }

  // A failed ASSERT here leaves only this helper, not the test that called it; the test is marked
  // as failed but runs on.
  void put(const std::string& key, std::string_view body) const {
    auto written = put_object(store(), key, bytes_of(body));
    ASSERT_TRUE(written) << written.error().display();
  }

  // Key -> listed size of every object in the bucket.
  std::map<std::string, std::uint64_t> bucket_objects() const {
    auto listing = list_objects(store());
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failed
    // listing the caller gets an empty map and the test is already marked as failed.
    EXPECT_TRUE(listing) << listing.error().display();
    std::map<std::string, std::uint64_t> objects;
    if (listing) for (const ListedObject& object : *listing) objects[object.key] = object.size;
    return objects;
  }

  void sync_ok() const {
    auto result = device_->sync();
    ASSERT_TRUE(result) << result.error().display();
  }

  testing::S3TestServer server_;
  std::string bucket_;
  MasterKey key_;
  testing::TempVault root_;
  // Declared last and so destroyed first, while the temporary folder it syncs still exists.
  std::unique_ptr<SyncDevice> device_;
};

TEST_F(BucketCleanupOnMoto, GarbageCollectionRemovesOnlyUnreferencedObjectsAndCountsTheirBytes) {
  device_->write("notes/a.md", "alpha");
  device_->write("notes/b.md", "bravo");
  device_->write("notes/same.md", "alpha");  // shares a's content object
  sync_ok();
  auto manifest = load_manifest(store(), key_);
  ASSERT_TRUE(manifest && manifest->has_value());
  // Which entry comes first does not matter; the test only needs a map key that the manifest
  // holds.
  const std::string live_map_key = (*manifest)->files.begin()->first;

  put("content/sha256:" + std::string(64, '0'), "orphan content");
  // No entry's content key names this object, so it survives only because collection also protects
  // the map keys.
  put(live_map_key, "per-entry object of a live entry");
  put("stray-legacy-blob", "12345");
  put("manifests/extra", "never touched");
  const auto before = bucket_objects();
  // Taken from the listing, as `bytes_freed` is: 14 bytes of orphan content and 5 of the stray
  // object make 19.
  const std::uint64_t orphan_bytes =
      before.at("content/sha256:" + std::string(64, '0')) + before.at("stray-legacy-blob");

  auto collected = run_garbage_collection(engine());
  ASSERT_TRUE(collected) << collected.error().display();
  EXPECT_EQ(collected->blobs_removed, 2u);
  EXPECT_EQ(collected->bytes_freed, orphan_bytes);
  auto expected = before;
  expected.erase("content/sha256:" + std::string(64, '0'));
  expected.erase("stray-legacy-blob");
  // Comparing the whole map also catches a lost shard, a lost shared content or a changed size,
  // which the two counts alone would not show.
  EXPECT_EQ(bucket_objects(), expected);

  // Nothing left to collect, and the vault still syncs from what stayed.
  auto again = run_garbage_collection(engine());
  ASSERT_TRUE(again) << again.error().display();
  EXPECT_EQ(again->blobs_removed, 0u);
  EXPECT_EQ(again->bytes_freed, 0u);

  // After a file leaves the vault, only what the manifest still names stays.
  device_->remove("notes/b.md");
  sync_ok();
  auto after_delete = run_garbage_collection(engine());
  ASSERT_TRUE(after_delete) << after_delete.error().display();
  // Loaded again because the sync changed the manifest. If the entry picked above was the one for
  // b.md, its per-entry object may go as well, and the check below holds either way.
  auto current = load_manifest(store(), key_);
  ASSERT_TRUE(current && current->has_value());
  std::unordered_set<std::string> referenced;
  referenced_content_keys((*current)->files, referenced);
  for (const auto& [key, size] : bucket_objects()) {
    EXPECT_TRUE(key.starts_with("manifests/") || referenced.contains(key) || (*current)->files.contains(key)) << key;
  }
  // A second device starting with an empty folder can only get its files from the bucket, so equal
  // files show that collection took nothing a download needs.
  SyncDevice second(root_.root() / "second", [this] { return store(); }, key_);
  ASSERT_TRUE(second.sync());
  EXPECT_EQ(second.files(), device_->files());
}

// No device syncs here, so there is no manifest and no recorded file, and both objects are
// unreferenced. Only the one under "content/" is subject to the age limit.
TEST_F(BucketCleanupOnMoto, ContentStoredWithinTheHourStaysUnlessTheTestSettingLowersTheAge) {
  put("content/sha256:" + std::string(64, '1'), "stored a moment ago");
  put("stray-legacy-blob", "not content: no waiting");
  // Not set, an hour, and a text that is no number of seconds: the hour holds.
  for (const char* setting : {static_cast<const char*>(nullptr), "3600", "soon"}) {
    SCOPED_TRACE(setting == nullptr ? "not set" : setting);
    if (setting == nullptr) {
      unsetenv(kTestGcMinimumAgeVariable);
    } else {
      setenv(kTestGcMinimumAgeVariable, setting, 1);
    }
    auto collected = run_garbage_collection(engine());
    ASSERT_TRUE(collected) << collected.error().display();
    EXPECT_TRUE(bucket_objects().contains("content/sha256:" + std::string(64, '1')));
    // The stray object goes in the first round; the later rounds find it already gone.
    EXPECT_FALSE(bucket_objects().contains("stray-legacy-blob"));
  }
  setenv(kTestGcMinimumAgeVariable, "0", 1);
  auto collected = run_garbage_collection(engine());
  ASSERT_TRUE(collected) << collected.error().display();
  // One and not two, since the stray object was removed in the loop above and only the content was
  // still waiting.
  EXPECT_EQ(collected->blobs_removed, 1u);
  EXPECT_TRUE(bucket_objects().empty());
}

TEST_F(BucketCleanupOnMoto, ABucketThatLostItsShardsIsNotEmptiedWhileThisVaultRecordsSyncedFiles) {
  device_->write("notes/a.md", "alpha");
  device_->write("notes/b.md", "bravo");
  sync_ok();
  // Makes sure that the guard has something to act on; this number returns in the expected
  // message.
  ASSERT_EQ(device_->sync_state().last_synced_manifest.files.size(), 2u);
  // The loop runs over a map listed once at its start, so deleting shards does not disturb it. The
  // contents and the local sync state stay, which is the mix the guard looks for.
  for (const auto& [key, size] : bucket_objects()) {
    if (!key.starts_with("manifests/")) continue;
    auto deleted = delete_object(store(), key);
    ASSERT_TRUE(deleted) << deleted.error().display();
  }
  put("content/sha256:" + std::string(64, '0'), "orphan content");
  const auto before = bucket_objects();

  auto collected = run_garbage_collection(engine());
  ASSERT_FALSE(collected);
  EXPECT_EQ(collected.error().display(),
            "manifest: Remote bucket has no manifest shards but local sync state records 2 files. Garbage "
            "collection would delete every stored object.");
  // The orphan must survive too, although an ordinary collection would remove it.
  EXPECT_EQ(bucket_objects(), before);
}

TEST_F(BucketCleanupOnMoto, DeletionsRunInGroupsAndCountEveryRemovedObject) {
  // 130 objects: a full group of 128 and a second one of 2. Without a manifest every one of them is garbage.
  for (int i = 0; i < 130; ++i) put("content/junk-" + std::to_string(i), "xy");
  auto collected = run_garbage_collection(engine());
  ASSERT_TRUE(collected) << collected.error().display();
  EXPECT_EQ(collected->blobs_removed, 130u);
  // 130 objects of 2 bytes each; a count that missed the second group would give 256.
  EXPECT_EQ(collected->bytes_freed, 260u);
  EXPECT_TRUE(bucket_objects().empty());
}

TEST_F(BucketCleanupOnMoto, AResetEmptiesTheBucketForgetsTheStateAndUploadsTheVaultAgain) {
  device_->write("a.md", "one");
  device_->write("b/c.md", "two");
  sync_ok();
  put("foreign/object", "not ours");
  const fs::path state = vault() / ".velmora";
  // One file that a reset removes and, on the next line, one that it must keep.
  std::ofstream(state / "session-queue.json") << "[]";
  std::ofstream(state / "sync-config.json") << "{}";
  ASSERT_TRUE(fs::exists(state / "sync-state.json"));
  ASSERT_TRUE(fs::exists(state / "device-id"));
  // Counted before clearing, so it includes the shards, the contents and the foreign object;
  // clearing spares none of them.
  const std::size_t listed = bucket_objects().size();

  // The temporary store lives until this whole statement ends, and `clear_bucket` waits for its
  // threads before it returns, so their reference to it stays valid.
  auto removed = clear_bucket(store());
  ASSERT_TRUE(removed) << removed.error().display();
  EXPECT_EQ(*removed, listed);
  EXPECT_TRUE(bucket_objects().empty());

  auto forgotten = remove_sync_state_files(vault());
  ASSERT_TRUE(forgotten) << forgotten.error();
  for (const char* name : {"sync-state.json", "sync-hash-cache.json", "change-journal.json", "session-queue.json"}) {
    EXPECT_FALSE(fs::exists(state / name)) << name;
  }
  EXPECT_TRUE(fs::exists(state / "device-id"));
  EXPECT_TRUE(fs::exists(state / "sync-config.json"));
  // With nothing left to remove a second call is no error.
  EXPECT_TRUE(remove_sync_state_files(vault()));

  auto pass = device_->sync();
  ASSERT_TRUE(pass) << pass.error().display();
  // With the bucket empty and the sync state forgotten, nothing counts as already stored, so every
  // file goes up again.
  EXPECT_EQ(pass->uploaded, device_->files().size());
  SyncDevice second(root_.root() / "second", [this] { return store(); }, key_);
  ASSERT_TRUE(second.sync());
  EXPECT_EQ(second.files(), device_->files());
}

// Needs no server. The three names follow the order of removal: the first goes, the second fails
// and the third is never tried.
TEST(RemoveSyncStateFiles, AFailedRemovalGivesTheOsTextAndStopsThere) {
  testing::TempVault root;
  root.write(".velmora/sync-state.json", "{}");
  // A non-empty folder in place of the hash cache cannot be removed as a file.
  root.write(".velmora/sync-hash-cache.json/inside", "x");
  root.write(".velmora/change-journal.json", "{}");
  auto forgotten = remove_sync_state_files(root.root());
  ASSERT_FALSE(forgotten);
  // An `std::errc` code belongs to the generic category, the same one the removal takes its
  // message from, so text and number match on any platform.
  const std::error_code not_empty = std::make_error_code(std::errc::directory_not_empty);
  EXPECT_EQ(forgotten.error(), not_empty.message() + " (os error " + std::to_string(not_empty.value()) + ")");
  EXPECT_FALSE(fs::exists(root.path(".velmora/sync-state.json")));
  // Still there because the failure returned before its turn; a loop that went on after an error
  // would have removed it.
  EXPECT_TRUE(fs::exists(root.path(".velmora/change-journal.json")));
}

}  // namespace
}  // namespace vault_sync
