// The background poller's change check against moto: what it must notice in the bucket and in the vault, what it
// must leave alone, and that the shard etags a pass records never hide another device's commit.

#include "sync/pending_changes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "manifest/shard_index.h"
#include "state/state_files.h"
#include "support/intercepting_proxy.h"
#include "support/moto_bucket_test.h"
#include "support/sync_device.h"
#include "support/temp_vault.h"

namespace vault_sync {
namespace {

using testing::SyncDevice;

class PendingChangesOnMoto : public testing::MotoBucketTest {
 protected:
  void SetUp() override {
    MotoBucketTest::SetUp();
    if (HasFatalFailure()) return;
    proxy_ = std::make_unique<testing::InterceptingProxy>(server_.endpoint);
    // This device talks through the proxy, the other one straight to the server.
    here_ = std::make_unique<SyncDevice>(root_.path("here"), [this] { return via_proxy(); }, key_);
    other_ = std::make_unique<SyncDevice>(root_.path("other"), [this] { return store(); }, key_);
  }

  R2Store via_proxy() const {
    testing::S3TestServer routed = server_;
    routed.endpoint = proxy_->endpoint();
    return testing::store_on(routed, bucket_);
  }

  Result<bool> check() const {
    const SyncEngine engine{via_proxy(), here_->vault(), std::nullopt, key_};
    return has_pending_changes(engine);
  }

  // Writes a file of this vault as a save made a while ago leaves it: its modification second lies in the past,
  // after that of every earlier save. (A file modified within the current second is hashed again by every scan
  // until that second is over, so the check would count it as changed each time.)
  void save(const std::string& path, const std::string& content) {
    here_->write(path, content);
    std::filesystem::last_write_time(here_->vault() / path, a_while_ago());
  }
  std::filesystem::file_time_type a_while_ago() {
    using namespace std::chrono;
    return std::filesystem::file_time_type::clock::from_sys(system_clock::now() - 1000s + seconds(++saves_));
  }

  // Expects the check to answer `changed`, and a pass to agree: work done when changed, its early exit otherwise.
  // Afterwards the check finds nothing, once a file the pass wrote has outlived the second it was written in.
  void expect_check(bool changed, const std::string& why) {
    auto answer = check();
    ASSERT_TRUE(answer) << why << ": " << answer.error().display();
    EXPECT_EQ(*answer, changed) << why;
    auto pass = here_->sync();
    ASSERT_TRUE(pass) << why << ": " << pass.error().display();
    if (!changed) {
      EXPECT_EQ(*pass, SyncResult{}) << why;
    }
    if (pass->downloaded > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1100));
      auto recorded = here_->sync();
      ASSERT_TRUE(recorded) << why;
      EXPECT_EQ(*recorded, SyncResult{}) << why;
    }
    auto after = check();
    ASSERT_TRUE(after) << why;
    EXPECT_FALSE(*after) << why << ": still changed after a pass";
  }

  testing::TempVault root_;
  std::unique_ptr<testing::InterceptingProxy> proxy_;
  std::unique_ptr<SyncDevice> here_;
  std::unique_ptr<SyncDevice> other_;
  int saves_ = 0;
};

TEST_F(PendingChangesOnMoto, SeesEveryLocalAndRemoteChangeAndNothingElse) {
  expect_check(false, "an empty vault and an empty bucket");
  save("notes/a.md", "alpha");
  save("notes/b.md", "beta");
  expect_check(true, "files added");
  expect_check(false, "nothing changed since the pass");

  save("notes/a.md", "alpha, edited");
  expect_check(true, "a file edited");
  save("notes/c.md", *here_->read("notes/b.md"));
  here_->remove("notes/b.md");
  expect_check(true, "a file renamed");
  here_->remove("notes/c.md");
  expect_check(true, "a synced file deleted");
  save("scratch.txt", "never synced");
  here_->remove("scratch.txt");
  expect_check(false, "a file deleted before any pass saw it");

  ASSERT_TRUE(other_->sync());
  other_->write("notes/from-other.md", "other");
  ASSERT_TRUE(other_->sync());
  expect_check(true, "a shard written by another device");
  EXPECT_EQ(here_->read("notes/from-other.md"), "other");

  // A pass with nothing to do records the etags it read, so a state that lost them is mended once, not checked
  // as changed for ever.
  SyncState forgetful = here_->sync_state();
  forgetful.shard_etags.clear();
  ASSERT_TRUE(save_sync_state(here_->vault(), forgetful));
  expect_check(true, "shard etags the sync state lost");
}

TEST_F(PendingChangesOnMoto, AnEditHashedByAFailedPassIsStillSeen) {
  save("notes/a.md", "alpha");
  ASSERT_TRUE(here_->sync());
  save("notes/a.md", "alpha, edited");
  // The pass scans (saving the new hash in the cache), then fails at the bucket.
  proxy_->fail_from(9);
  ASSERT_FALSE(here_->sync_once());
  proxy_->fail_from(0);
  expect_check(true, "an edit the hash cache knows but the last pass did not record");
}

TEST_F(PendingChangesOnMoto, AShardCommittedElsewhereDuringThisPassIsSeenByTheNextCheck) {
  ASSERT_TRUE(other_->sync());
  save("notes/a.md", "alpha");
  // Another shard than this pass writes, so the other device's commit does not fail this pass's write.
  const std::string other_path = [] {
    for (int i = 0;; ++i) {
      std::string path = "notes/other-" + std::to_string(i) + ".md";
      if (manifest_shard_index(path) != manifest_shard_index("notes/a.md")) return path;
    }
  }();
  other_->write(other_path, "written while the pass ran");

  proxy_->hold_next_shard_put();
  std::thread pass([this] { ASSERT_TRUE(here_->sync()); });
  ASSERT_TRUE(proxy_->wait_until_held(20));
  ASSERT_TRUE(other_->sync());  // commits its shard after this pass read the bucket, before it ends
  proxy_->release();
  pass.join();

  auto answer = check();
  ASSERT_TRUE(answer) << answer.error().display();
  EXPECT_TRUE(*answer) << "the other device's commit was taken for read";
  auto next = here_->sync();
  ASSERT_TRUE(next) << next.error().display();
  EXPECT_EQ(next->downloaded, 1u);
  EXPECT_EQ(here_->read(other_path), "written while the pass ran");
}

TEST_F(PendingChangesOnMoto, AFailingCheckReportsItsError) {
  proxy_->fail_from(1);
  auto refused = check();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "store: HTTP 500: HEAD /manifests/m0");
  proxy_->fail_from(0);

  std::filesystem::create_directories(here_->vault() / ".velmora");
  std::ofstream(here_->vault() / ".velmora/sync-state.json") << "{broken";
  auto unreadable = check();
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().kind(), SyncError::Json);
}

}  // namespace
}  // namespace vault_sync
