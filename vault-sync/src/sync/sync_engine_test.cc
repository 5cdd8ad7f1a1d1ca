// One device's passes against moto, with the bucket's manifest shaped directly where a case needs a remote state
// that no well-behaved device would produce.

#include "sync/sync_engine.h"

#include <gtest/gtest.h>

#include "manifest/remote_manifest.h"
#include "manifest/shard_index.h"
#include "store/object_requests.h"
#include "support/intercepting_proxy.h"
#include "support/raw_bucket.h"
#include "support/moto_bucket_test.h"
#include "support/sync_device.h"
#include "support/temp_vault.h"
#include "sync/content_publish.h"

namespace vault_sync {
namespace {

using testing::SyncDevice;

// Runs whole sync passes of one device and checks three views against each other: the returned
// result, the device's files and saved state, and the shards and content objects in the bucket. A
// test gets its remote state either by syncing the device first or by writing a manifest with
// put_remote, then syncs and compares. Cases that need a pass to stop or fail part way open a
// second device on the same vault folder, whose requests go through a proxy. That device shares
// the first one's files, hash cache and sync state.
class SyncPassOnMoto : public testing::MotoBucketTest {
 protected:
  void SetUp() override {
    MotoBucketTest::SetUp();
    // The device gets a function that builds its store, not a store, so a test that reassigns
    // bucket_ sends the device's later passes to the other bucket.
    device_ = std::make_unique<SyncDevice>(root_.root() / "vault", [this] { return store(); }, key_);
  }

  // Writes `manifest` into the bucket as its eight shards, with the content of each entry given by `contents`.
  void put_remote(const Manifest& manifest, const std::map<std::string, std::string>& contents = {}) {
    auto put = testing::put_raw_manifest(store(), manifest, key_, contents);
    // A fatal assertion leaves only this helper: the test is marked as failed, but its remaining
    // lines still run.
    ASSERT_TRUE(put) << put.error().display();
  }

  // Only the hash of `text` goes into the entry. The caller must also hand the text to put_remote,
  // keyed by the same hash, for the content to be in the bucket.
  ManifestEntry remote_entry(const std::string& path, const std::string& text) const {
    return ManifestEntry{path, Zone::Mutable, content_hash(text), UtcTime::now(), "other-device", 3};
  }

  // Gives an empty manifest both when loading fails and when the bucket has none; only the failure
  // is recorded against the test. It uses EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  Manifest remote() const {
    auto loaded = load_manifest(store(), key_);
    EXPECT_TRUE(loaded);
    return loaded && loaded->has_value() ? **loaded : Manifest{};
  }

  // Declared before device_, so it is destroyed after the device whose vault lies inside it.
  testing::TempVault root_;
  std::unique_ptr<SyncDevice> device_;
};

TEST_F(SyncPassOnMoto, EmptyVaultAndBucketTakeTheEarlyExit) {
  auto result = device_->sync();
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(*result, SyncResult{});
  const SyncState state = device_->sync_state();
  // A pass that finds nothing to do still saves its state, with the time and the same device id as
  // the file in .velmora.
  EXPECT_TRUE(state.last_sync_time.has_value());
  EXPECT_EQ(state.device_id, device_->read(".velmora/device-id"));
  auto etags = head_manifest_shards(store());
  ASSERT_TRUE(etags);
  // No shard is written for an empty vault, not even an empty one.
  EXPECT_TRUE(etags->empty());
}

TEST_F(SyncPassOnMoto, UploadsWriteOnlyTheirShardsAndRecordTheBase) {
  device_->write("notes/a.md", "alpha");
  device_->write("sparks/s.md", "spark");
  auto result = device_->sync();
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->uploaded, 2u);
  const Manifest manifest = remote();
  ASSERT_EQ(manifest.files.size(), 2u);
  // A set, so the check also holds if both paths fall into the same shard and only one key is
  // expected.
  std::set<std::string> expected_shards = {manifest_shard_key(manifest_shard_index("notes/a.md")),
                                           manifest_shard_key(manifest_shard_index("sparks/s.md"))};
  auto etags = head_manifest_shards(store());
  ASSERT_TRUE(etags);
  std::set<std::string> written;
  for (const auto& [key, _] : *etags) written.insert(key);
  EXPECT_EQ(written, expected_shards);
  for (const auto& [key, entry] : manifest.files) {
    // Entries are keyed by an id of fixed length, not by path: the two paths here have 10 and 11
    // characters.
    EXPECT_EQ(key.size(), 36u);
    EXPECT_EQ(entry.version, 1u);
    EXPECT_EQ(entry.device_id, device_->read(".velmora/device-id"));
  }
  // The saved base and ETags are compared with what was read back from the bucket, so the state
  // has to record what was really stored there.
  EXPECT_EQ(device_->sync_state().last_synced_manifest, manifest);
  EXPECT_EQ(device_->sync_state().shard_etags, *etags);
}

TEST_F(SyncPassOnMoto, BucketWithoutShardsWhileTheBaseListsFilesStops) {
  device_->write("a.md", "a");
  device_->write("b.md", "b");
  device_->write("c.md", "c");
  ASSERT_TRUE(device_->sync());
  const R2Store s = store();
  // Three files fill at most three shards, but every shard key is deleted; S3 also answers the
  // deletion of an absent key with success. The content objects stay, so it is the lack of shards
  // alone that stops the pass.
  for (unsigned n = 0; n < kManifestShardCount; ++n) ASSERT_TRUE(delete_object(s, manifest_shard_key(n)));
  const SyncState state_before = device_->sync_state();
  const auto files_before = device_->files();

  auto result = device_->sync();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(),
            "manifest: Remote bucket has no manifest shards but local sync state records 3 files. This would "
            "delete all local vault files. If you are setting up a new bucket, reconfigure sync in Settings to "
            "reset sync state.");
  // The saved state must survive the refusal. The guard compares the bucket with the files
  // recorded there, so a state emptied here would leave it nothing to stop the next pass with.
  EXPECT_EQ(device_->sync_state(), state_before);
  EXPECT_EQ(device_->files(), files_before);
}

// A bucket that no longer exists is not an emptied one: the pass stops at the first shard it reads with the store's
// 404 (which the interface names "Bucket not found"), not with the guard against an emptied bucket, for a synced
// vault and a new one alike, and changes nothing.
TEST_F(SyncPassOnMoto, ABucketThatNoLongerExistsIsNotTakenForAnEmptyOne) {
  device_->write("a.md", "a");
  ASSERT_TRUE(device_->sync());
  const SyncState state_before = device_->sync_state();
  const auto files_before = device_->files();
  // Only the name used for new stores changes; the bucket synced above still exists on the server
  // under its old name.
  bucket_ += "-gone";

  auto synced = device_->sync();
  ASSERT_FALSE(synced);
  EXPECT_EQ(synced.error().display(), "store: HTTP 404: GET /manifests/m0");
  EXPECT_EQ(device_->sync_state(), state_before);
  EXPECT_EQ(device_->files(), files_before);

  SyncDevice fresh(root_.root() / "fresh", [this] { return store(); }, key_);
  fresh.write("b.md", "b");
  auto first = fresh.sync();
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().display(), "store: HTTP 404: GET /manifests/m0");
}

// A hash in the cache says only that the file was read, not that any bucket holds it. What to
// upload has to follow from the sync state, which is gone here, so the unchanged note counts as
// new.
TEST_F(SyncPassOnMoto, FilesKnownToTheCacheButNeverSyncedAreUploadedToANewBucket) {
  device_->write("notes/a.md", "alpha");
  ASSERT_TRUE(device_->sync());
  // Settings saved for a new bucket remove the sync state; the hash cache still knows every file.
  std::filesystem::remove(device_->vault() / ".velmora/sync-state.json");
  auto bucket = testing::create_bucket(server_, "fresh");
  ASSERT_TRUE(bucket);
  bucket_ = *bucket;
  auto result = device_->sync();
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->uploaded, 1u);
  EXPECT_EQ(remote().files.size(), 1u);
}

TEST_F(SyncPassOnMoto, EditHashedByAFailedPassIsUploadedByTheNext) {
  device_->write("notes/a.md", "alpha");
  ASSERT_TRUE(device_->sync());
  device_->write("notes/a.md", "alpha, edited");
  // A pass that scans (caching the new hash) and then fails on the bucket.
  testing::InterceptingProxy proxy(server_.endpoint);
  // The first eight requests pass and those from the ninth on fail, so the pass gets under way,
  // with its scan done, before it breaks.
  proxy.fail_from(9);
  SyncDevice failing(device_->vault(), [&] {
    testing::S3TestServer routed = server_;
    routed.endpoint = proxy.endpoint();
    return testing::store_on(routed, bucket_);
  }, key_);
  ASSERT_FALSE(failing.sync_once());
  auto result = device_->sync();
  ASSERT_TRUE(result) << result.error().display();
  // The failed pass left the edited hash in the cache, so the file now matches its cache entry.
  // The edit is still found because the hash is compared with the last synced one, that of
  // "alpha".
  EXPECT_EQ(result->uploaded, 1u);
}

TEST_F(SyncPassOnMoto, RemotePathsOutsideTheVaultAndThisDevicesFilesAreNeverWritten) {
  Manifest manifest;
  manifest.files["k1"] = remote_entry("../escape.md", "evil");
  put_remote(manifest, {{content_hash("evil"), "evil"}});
  auto result = device_->sync();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "manifest: unsafe path in remote manifest: \"../escape.md\"");
  // From the vault at root/vault, "../escape.md" would land at root/escape.md, which is the place
  // checked.
  EXPECT_FALSE(std::filesystem::exists(root_.root() / "escape.md"));

  // An escaping path fails the whole pass, whereas entries for this device's own files under
  // .velmora are passed over and the rest goes on. Of the three entries here only notes/fine.md
  // counts as downloaded.
  manifest.files.clear();
  manifest.files["k2"] = remote_entry(".velmora/device-id", "stolen-id");
  manifest.files["k3"] = remote_entry(".velmora/sync.key", "{}");
  manifest.files["k4"] = remote_entry("notes/fine.md", "fine");
  put_remote(manifest, {{content_hash("stolen-id"), "stolen-id"},
                        {content_hash("{}"), "{}"},
                        {content_hash("fine"), "fine"}});
  result = device_->sync();
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->downloaded, 1u);
  EXPECT_EQ(device_->read("notes/fine.md"), "fine");
  EXPECT_NE(device_->read(".velmora/device-id"), "stolen-id");
  EXPECT_FALSE(device_->read(".velmora/sync.key").has_value());
  // The entries stay in the bucket untouched, and the next pass is quiet.
  EXPECT_EQ(remote(), manifest);
  auto quiet = device_->sync();
  ASSERT_TRUE(quiet);
  EXPECT_EQ(*quiet, SyncResult{});
}

TEST_F(SyncPassOnMoto, ObjectsAreDeletedOnlyAfterTheShardsAreWritten) {
  device_->write("notes/a.md", "first");
  device_->write("notes/b.md", "bee");
  ASSERT_TRUE(device_->sync());
  const std::string first_hash = content_hash("first");
  const std::string bee_hash = content_hash("bee");
  device_->write("notes/a.md", "second");
  device_->remove("notes/b.md");

  // Every shard write refused: nothing may be deleted.
  testing::InterceptingProxy proxy(server_.endpoint);
  SyncDevice failing(device_->vault(), [&] {
    testing::S3TestServer routed = server_;
    routed.endpoint = proxy.endpoint();
    return testing::store_on(routed, bucket_);
  }, key_);
  // The content of the deleted file loses its last entry; the replaced content stays (garbage collection's).
  auto bee_present = [&] {
    auto head = head_object(store(), "content/" + bee_hash);
    return head && head->has_value();
  };
  // Set before the pass starts, or its shard write could slip by. The pass needs its own thread
  // because it blocks at that write until release(), while this thread looks at the bucket.
  proxy.hold_next_shard_put();
  Result<SyncResult> held = SyncResult{};
  std::thread pass([&] { held = failing.sync_once(); });
  ASSERT_TRUE(proxy.wait_until_held(30));
  EXPECT_TRUE(bee_present()) << "an object was deleted before the shards were written";
  // The failure is switched on before the release; in the other order the held write could reach
  // the bucket and commit the deletion.
  proxy.fail_from(1);
  proxy.release();
  pass.join();
  EXPECT_FALSE(held);
  EXPECT_TRUE(bee_present());

  auto result = device_->sync();
  ASSERT_TRUE(result) << result.error().display();
  // The failed pass did not record the removal as synced, so this pass finds notes/b.md missing
  // against the base again and finishes the deletion.
  EXPECT_EQ(result->deleted_remote, 1u);
  EXPECT_FALSE(bee_present());
  auto first = head_object(store(), "content/" + first_hash);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->has_value());
}

TEST_F(SyncPassOnMoto, ConflictCopiesGetSafeLabelsAndFreeNames) {
  device_->write("images/logo.png", "base picture");
  ASSERT_TRUE(device_->sync());
  Manifest manifest = remote();
  ASSERT_EQ(manifest.files.size(), 1u);
  const std::string key = manifest.files.begin()->first;
  // The entry keeps its key and path, so the device sees an edit of the same file. With the local
  // edit below, both sides now differ from "base picture", and a PNG is kept in both versions
  // instead of merged.
  manifest.files[key].content_hash = content_hash("remote picture");
  manifest.files[key].device_id = "../evil/dev ice";
  put_remote(manifest, {{content_hash("remote picture"), "remote picture"}});
  device_->write("images/logo.png", "local picture");
  const std::string date = format_utc_date(UtcTime::now());
  // In the label, slashes and spaces become underscores and dots stay: "../evil/dev ice" gives
  // ".._evil_dev_ice", which cannot lead out of the images folder. A user's file already holds
  // this first name, so the copy has to take the next one, ending in ", 2".
  const std::string taken = "images/logo (conflict, .._evil_dev_ice, " + date + ").png";
  device_->write(taken, "a file the user keeps");

  auto result = device_->sync();
  ASSERT_TRUE(result) << result.error().display();
  const std::string copy = "images/logo (conflict, .._evil_dev_ice, " + date + ", 2).png";
  EXPECT_EQ(result->conflicts, (std::vector<ConflictRecord>{{"images/logo.png", copy}}));
  EXPECT_EQ(device_->read(copy), "remote picture");
  EXPECT_EQ(device_->read(taken), "a file the user keeps");
  // The local version keeps the original name; the remote one goes to the copy.
  EXPECT_EQ(device_->read("images/logo.png"), "local picture");
}

}  // namespace
}  // namespace vault_sync
