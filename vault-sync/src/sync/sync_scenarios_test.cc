// Two and three vault folders acting as devices, syncing through a real S3 server on loopback with real
// encryption. Each scenario edits the vaults, runs passes in turn, and checks the invariants of a converged sync.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "crypto/random.h"
#include "manifest/remote_manifest.h"
#include "records/utc_time.h"
#include "support/s3_test_server.h"
#include "support/sync_device.h"
#include "support/temp_vault.h"
#include "sync/sync_engine.h"

namespace vault_sync {
namespace {

using testing::SyncDevice;

MasterKey random_master_key() {
  MasterKey key;
  fill_random(key.span());
  return key;
}

class SyncScenario : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    auto server = testing::started_server(GetParam());
    ASSERT_TRUE(server) << server.error().display();
    server_ = *server;
    auto bucket = testing::create_bucket(server_, "scenario");
    ASSERT_TRUE(bucket) << bucket.error().display();
    bucket_ = *bucket;
  }

  R2Store store() const { return testing::store_on(server_, bucket_); }

  SyncDevice& add_device(const std::string& name) {
    devices_.push_back(std::make_unique<SyncDevice>(root_.root() / name, [this] { return store(); }, key_));
    return *devices_.back();
  }

  static void sync_ok(const SyncDevice& device) {
    auto result = device.sync();
    ASSERT_TRUE(result) << device.vault() << ": " << result.error().display();
  }

  // Passes in turn on every device, twice round.
  void converge() {
    for (int round = 0; round < 2; ++round)
      for (const auto& device : devices_) sync_ok(*device);
  }

  // All vaults hold the same files; every device's base equals the bucket's manifest; nothing lies outside the
  // vault folders; one more pass on each device changes nothing and writes no shard.
  void expect_converged() {
    const auto reference = devices_.front()->files();
    for (const auto& device : devices_) EXPECT_EQ(device->files(), reference) << device->vault();

    auto remote = load_manifest(store(), key_);
    ASSERT_TRUE(remote) << remote.error().display();
    const Manifest bucket_manifest = remote->value_or(Manifest{});
    for (const auto& device : devices_)
      EXPECT_EQ(device->sync_state().last_synced_manifest, bucket_manifest) << device->vault();

    for (const auto& item : std::filesystem::directory_iterator(root_.root())) {
      bool is_vault = false;
      for (const auto& device : devices_) is_vault |= item.path() == device->vault();
      EXPECT_TRUE(is_vault) << "written outside a vault: " << item.path();
    }

    auto etags_before = head_manifest_shards(store());
    ASSERT_TRUE(etags_before);
    for (const auto& device : devices_) {
      auto quiet = device->sync();
      ASSERT_TRUE(quiet) << quiet.error().display();
      EXPECT_EQ(*quiet, SyncResult{}) << device->vault();
    }
    auto etags_after = head_manifest_shards(store());
    ASSERT_TRUE(etags_after);
    EXPECT_EQ(*etags_after, *etags_before);
  }

  testing::S3TestServer server_;
  std::string bucket_;
  MasterKey key_ = random_master_key();
  testing::TempVault root_;
  std::vector<std::unique_ptr<SyncDevice>> devices_;
};

std::vector<std::string> conflict_copies(const std::map<std::string, std::string>& files) {
  std::vector<std::string> copies;
  for (const auto& [path, _] : files)
    if (testing::is_conflict_copy(path)) copies.push_back(path);
  return copies;
}

const std::string kNote = "---\ntitle: Plan\n---\nfirst paragraph\n\nsecond paragraph\n\nthird paragraph";

TEST_P(SyncScenario, CreateEditDeleteAndRenameTravel) {
  SyncDevice& a = add_device("a");
  SyncDevice& b = add_device("b");
  a.write("notes/plan.md", kNote);
  a.write("images/logo.png", std::string("\x89PNG\r\n\x1a\n\0\1\2", 11));
  a.write(".velmora/settings.json", R"({"theme":"dark"})");
  converge();
  EXPECT_EQ(b.read("notes/plan.md"), kNote);
  EXPECT_EQ(b.read("images/logo.png"), a.read("images/logo.png"));
  expect_converged();

  b.write("notes/plan.md", kNote + "\n\nadded on b");
  converge();
  EXPECT_EQ(a.read("notes/plan.md"), kNote + "\n\nadded on b");
  expect_converged();

  a.rename("notes/plan.md", "projects/plan.md");
  a.remove("images/logo.png");
  converge();
  EXPECT_EQ(b.read("projects/plan.md"), kNote + "\n\nadded on b");
  EXPECT_EQ(b.read("notes/plan.md"), std::nullopt);
  EXPECT_EQ(b.read("images/logo.png"), std::nullopt);
  expect_converged();
}

TEST_P(SyncScenario, BothSidesChangedSettleWithoutLoss) {
  SyncDevice& a = add_device("a");
  SyncDevice& b = add_device("b");
  a.write("notes/plan.md", kNote);
  a.write("images/logo.png", "original picture");
  a.write(".velmora/today.json", R"({"date":"2025-03-01","items":[]})");
  a.write(".velmora/settings.json", R"({"theme":"dark"})");
  a.write("notes/doomed.md", "will be deleted on a");
  a.write("notes/kept.md", "will be deleted on b");
  converge();

  a.write("notes/plan.md", "---\ntitle: Plan\n---\nfirst paragraph, edited on a\n\nsecond paragraph\n\nthird paragraph");
  b.write("notes/plan.md", "---\ntitle: Plan\n---\nfirst paragraph\n\nsecond paragraph\n\nthird paragraph, edited on b");
  a.write("images/logo.png", "picture drawn on a");
  b.write("images/logo.png", "picture drawn on b");
  a.write(".velmora/today.json", R"({"date":"2025-03-02","items":["a"]})");
  b.write(".velmora/today.json", R"({"date":"2025-03-01","items":["b"]})");
  a.write(".velmora/settings.json", R"({"theme":"light"})");
  b.write(".velmora/settings.json", R"({"theme":"blue"})");
  a.remove("notes/doomed.md");
  b.write("notes/doomed.md", "changed on b meanwhile");
  a.write("notes/kept.md", "changed on a meanwhile");
  b.remove("notes/kept.md");
  converge();

  const auto files = a.files();
  EXPECT_EQ(files.at("notes/plan.md"),
            "---\ntitle: Plan\n---\nfirst paragraph, edited on a\n\nsecond paragraph\n\nthird paragraph, edited on b");
  EXPECT_EQ(files.at(".velmora/today.json"), R"({"date":"2025-03-02","items":["a"]})");
  EXPECT_EQ(files.at("notes/doomed.md"), "changed on b meanwhile");
  EXPECT_EQ(files.at("notes/kept.md"), "changed on a meanwhile");
  // The picture: one version at its path, the other in a conflict copy beside it.
  const auto copies = conflict_copies(files);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies[0].starts_with("images/logo (conflict, ")) << copies[0];
  EXPECT_EQ((std::set<std::string>{files.at("images/logo.png"), files.at(copies[0])}),
            (std::set<std::string>{"picture drawn on a", "picture drawn on b"}));
  expect_converged();
}

TEST_P(SyncScenario, FilesAddedOnBothSides) {
  SyncDevice& a = add_device("a");
  SyncDevice& b = add_device("b");
  a.write("notes/same.md", "identical");
  b.write("notes/same.md", "identical");
  a.write("notes/new.md", "written on a");
  b.write("notes/new.md", "written on b");
  a.write("files/data.bin", "bytes of a");
  b.write("files/data.bin", "bytes of b");
  a.write(".velmora/workspace.json", R"({"from":"a"})");
  b.write(".velmora/workspace.json", R"({"from":"b"})");
  sync_ok(a);
  auto result = b.sync();
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->conflicts.size(), 2u);
  converge();

  const auto files = a.files();
  EXPECT_EQ(files.at("notes/same.md"), "identical");
  EXPECT_EQ(files.at(".velmora/workspace.json"), R"({"from":"a"})");  // the remote version, from b's side
  EXPECT_EQ(files.at("notes/new.md"), "written on b");
  EXPECT_EQ(files.at("files/data.bin"), "bytes of b");
  std::set<std::string> copy_contents;
  for (const auto& copy : conflict_copies(files)) copy_contents.insert(files.at(copy));
  EXPECT_EQ(copy_contents, (std::set<std::string>{"written on a", "bytes of a"}));
  expect_converged();
}

TEST_P(SyncScenario, ThreeDevicesConverge) {
  SyncDevice& a = add_device("a");
  SyncDevice& b = add_device("b");
  SyncDevice& c = add_device("c");
  a.write("notes/one.md", "one");
  b.write("notes/two.md", "two");
  c.write("daily-logs/2025-01-02.md", "log");
  converge();
  expect_converged();
  EXPECT_EQ(c.read("notes/one.md"), "one");

  a.write("notes/two.md", "two, edited on a");
  b.remove("notes/one.md");
  c.rename("daily-logs/2025-01-02.md", "daily-logs/2025-01-03.md");
  converge();
  expect_converged();
  const auto files = b.files();
  EXPECT_EQ(files, (std::map<std::string, std::string>{{"notes/two.md", "two, edited on a"},
                                                       {"daily-logs/2025-01-03.md", "log"}}));
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncScenario, ::testing::Values("moto", "radosgw"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vault_sync
