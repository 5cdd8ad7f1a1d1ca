// Two and three vault folders acting as devices, syncing through a real S3 server on loopback with real
// encryption. Each scenario edits the vaults, runs passes in turn, and checks the invariants of a converged sync.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "crypto/random.h"
#include "manifest/remote_manifest.h"
#include "records/utc_time.h"
#include "scan/content_hash.h"
#include "support/raw_bucket.h"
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

// The paths of the bucket's manifest.
std::set<std::string> remote_paths(const Manifest& manifest) {
  std::set<std::string> paths;
  for (const auto& [_, entry] : manifest.files) paths.insert(entry.path);
  return paths;
}

// A folder of the user's stands where another device's note goes. The note is held, and so is the folder with
// everything in it: none of its files travels while it stands there. Once the user moves the folder away, as they
// are told, the next pass brings the note and uploads the moved files as new ones; every device, a new one too,
// ends with both and nothing held.
TEST_P(SyncScenario, AFolderWhereASyncedFileGoesIsHeldWholeUntilTheUserMovesIt) {
  SyncDevice& peer = add_device("peer");
  SyncDevice& mine = add_device("mine");
  peer.write("notes/new.md", "the peer's note");
  mine.write("notes/new.md/blocker/keep.txt", "the user's file");
  mine.write("notes/new.md/top.txt", "another of the user's files");
  mine.write("notes/other.md", "other");
  sync_ok(peer);

  const std::string held = "io: a folder stands where a synced file goes (path: notes/new.md)";
  for (int pass = 0; pass < 2; ++pass) {
    auto result = mine.sync();
    ASSERT_TRUE(result) << result.error().display();
    EXPECT_EQ(result->held, (std::vector<HeldPathRecord>{{"notes/new.md", held}})) << "pass " << pass;
    EXPECT_EQ(result->uploaded, pass == 0 ? 1u : 0u) << "pass " << pass;
    EXPECT_EQ(result->downloaded, 0u);
    auto remote = load_manifest(store(), key_);
    ASSERT_TRUE(remote && remote->has_value());
    EXPECT_EQ(remote_paths(**remote), (std::set<std::string>{"notes/new.md", "notes/other.md"})) << "pass " << pass;
    EXPECT_EQ(mine.read("notes/new.md/blocker/keep.txt"), "the user's file");
  }
  sync_ok(peer);
  EXPECT_EQ(peer.files(), (std::map<std::string, std::string>{{"notes/new.md", "the peer's note"},
                                                              {"notes/other.md", "other"}}));

  std::filesystem::rename(mine.vault() / "notes/new.md", mine.vault() / "notes/moved");
  auto freed = mine.sync();
  ASSERT_TRUE(freed) << freed.error().display();
  EXPECT_TRUE(freed->held.empty());
  EXPECT_EQ(freed->downloaded, 1u);
  EXPECT_EQ(freed->uploaded, 2u);
  EXPECT_EQ(freed->deleted_remote, 0u);

  add_device("new");
  converge();
  expect_converged();
  const std::map<std::string, std::string> expected{{"notes/new.md", "the peer's note"},
                                                    {"notes/moved/blocker/keep.txt", "the user's file"},
                                                    {"notes/moved/top.txt", "another of the user's files"},
                                                    {"notes/other.md", "other"}};
  for (const auto& device : devices_) {
    EXPECT_EQ(device->files(), expected) << device->vault();
    auto quiet = device->sync();
    ASSERT_TRUE(quiet) << quiet.error().display();
    EXPECT_TRUE(quiet->held.empty()) << device->vault();
  }
}

// A peer turns a synced folder into a file of the same name, or a synced file into a folder: a plain remote change
// of files that hold nothing of this device's own. Every other device takes it in one pass, with nothing held: the
// files the peer removed go, and the new file or folder takes their place.
TEST_P(SyncScenario, APathAPeerTurnedFromFolderToFileOrBackTravelsInOnePass) {
  struct Case {
    const char* what;
    std::string path;  // the path that changes from one kind to the other
    std::map<std::string, std::string> before, after;
  };
  const Case cases[] = {
      {"a folder becomes a file", "notes/x.md",
       {{"notes/x.md/y.txt", "synced inside"}, {"notes/x.md/deep/z.txt", "synced deeper"}},
       {{"notes/x.md", "now a file"}}},
      {"a file becomes a folder", "ideas/x.md", {{"ideas/x.md", "a file"}},
       {{"ideas/x.md/y.txt", "now inside a folder"}}},
  };
  SyncDevice& peer = add_device("peer");
  SyncDevice& mine = add_device("mine");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [path, text] : c.before) peer.write(path, text);
    converge();
    std::filesystem::remove_all(peer.vault() / c.path);
    for (const auto& [path, text] : c.after) peer.write(path, text);
    sync_ok(peer);

    auto result = mine.sync();
    ASSERT_TRUE(result) << result.error().display();
    for (const HeldPathRecord& held : result->held) ADD_FAILURE() << "held " << held.path << ": " << held.error;
    EXPECT_EQ(result->downloaded, 1u);
    EXPECT_EQ(result->deleted_local, c.before.size());
    EXPECT_EQ(mine.files(), peer.files());
    for (const auto& [path, text] : c.after) EXPECT_EQ(mine.read(path), text);
    expect_converged();
  }
}

// A bucket that lists a file and files below its path (as a client left it that uploaded what lay below a path it
// held, or two devices that made the path a file and a folder at once): every device keeps the file where it is and
// brings the files below it to a free name beside it, a new device on its first pass too. No pass fails, nothing is
// held for good, and the bucket lists each file once.
TEST_P(SyncScenario, AFileAndFilesBelowItsPathInTheBucketSettleBesideIt) {
  SyncDevice& peer = add_device("peer");
  peer.write("notes/new.md", "the peer's note");
  peer.write("notes/other.md", "other");
  sync_ok(peer);
  // Adds an entry at `path` holding `text` to the bucket's manifest, from a device that is gone.
  const auto plant = [&](const std::string& path, const std::string& text) {
    auto remote = load_manifest(store(), key_);
    ASSERT_TRUE(remote && remote->has_value());
    Manifest manifest = **remote;
    manifest.files["stale-" + path] = ManifestEntry{path, Zone::Mutable, content_hash(text), UtcTime::now(), "gone-device", 1};
    auto put = testing::put_raw_manifest(store(), manifest, key_, {{content_hash(text), text}});
    ASSERT_TRUE(put) << put.error().display();
  };
  const auto sync_without_hold = [](const SyncDevice& device) {
    auto result = device.sync();
    ASSERT_TRUE(result) << device.vault() << ": " << result.error().display();
    EXPECT_TRUE(result->held.empty()) << device.vault();
    EXPECT_EQ(device.read("notes/new.md"), "the peer's note");
  };

  // The device that holds the note as a file meets an entry below it; then a new device meets one in its first pass.
  plant("notes/new.md/blocker/keep.txt", "the user's file");
  sync_without_hold(peer);
  plant("notes/new.md/more.txt", "more of it");
  sync_without_hold(add_device("fresh"));
  converge();
  expect_converged();

  const auto files = peer.files();
  std::map<std::string, std::string> aside;
  for (const auto& [path, text] : files)
    if (path.starts_with("notes/new (conflict, gone-device, ")) aside[text] = path;
  EXPECT_EQ(files.size(), 4u);
  ASSERT_EQ(aside.size(), 2u);
  EXPECT_EQ(aside["the user's file"],
            "notes/new (conflict, gone-device, " + format_utc_date(UtcTime::now()) + ").md/blocker/keep.txt");
  EXPECT_TRUE(aside["more of it"].ends_with(").md/more.txt")) << aside["more of it"];
  auto settled = load_manifest(store(), key_);
  ASSERT_TRUE(settled && settled->has_value());
  std::set<std::string> paths;
  for (const auto& [path, _] : files) paths.insert(path);
  EXPECT_EQ(remote_paths(**settled), paths);
}

// Names that look like temporary files, from a peer: those of the forms that other programs and earlier clients
// use are vault files like any other, and one of the program's own form (which its scan never lists) is neither
// brought here nor taken as deleted here. Every pass after keeps them all in the bucket and on the peer.
TEST_P(SyncScenario, ATemporaryLookingNameFromAPeerStaysInTheBucketAndOnThePeer) {
  SyncDevice& peer = add_device("peer");
  SyncDevice& mine = add_device("mine");
  const std::map<std::string, std::string> peer_files{{"notes/a.md", "a note"},
                                                      {"notes/.draft.md.Xy12ab34.tmp", "a peer's hidden draft"},
                                                      {"notes/.n.md.tmp-0a1b2c3d", "an old client's file"}};
  for (const auto& [path, text] : peer_files) peer.write(path, text);
  sync_ok(peer);
  // An entry of the program's own temporary form, as a client that never skipped such names could put it there.
  const std::string own_form = "notes/.plan.md.velmora-0badf00d.tmp";
  auto remote = load_manifest(store(), key_);
  ASSERT_TRUE(remote && remote->has_value());
  Manifest manifest = **remote;
  manifest.files["another-client"] =
      ManifestEntry{own_form, Zone::Mutable, content_hash("another client's file"), UtcTime::now(), "another", 1};
  auto put = testing::put_raw_manifest(store(), manifest, key_, {{content_hash("another client's file"), "another client's file"}});
  ASSERT_TRUE(put) << put.error().display();

  std::set<std::string> everything{own_form};
  for (const auto& [path, _] : peer_files) everything.insert(path);
  for (int round = 0; round < 3; ++round) {
    for (SyncDevice* device : {&mine, &peer}) {
      sync_ok(*device);
      auto now = load_manifest(store(), key_);
      ASSERT_TRUE(now && now->has_value());
      EXPECT_EQ(remote_paths(**now), everything) << device->vault() << ", round " << round;
    }
  }
  EXPECT_EQ(mine.files(), peer_files);
  EXPECT_EQ(peer.files(), peer_files);
  EXPECT_FALSE(std::filesystem::exists(mine.vault() / own_form));
  expect_converged();
}

// Entries in .velmora at names like the program's own temporaries there, from a client that never skipped them. One
// at a name the scan skips (a temporary of the program's own form, or of an earlier version's, or one of a device's
// own files) is written on neither device and never taken as deleted; one at a name that only looks like a spool
// file's is a vault file like any other, brought to both devices and kept. Every pass has work of its own (so each
// makes a spool, which removes the spool files a crash left), and none removes any of them from the bucket.
TEST_P(SyncScenario, NamesLikeTheProgramsOwnTemporariesInItsFolderFromAPeerStayInTheBucket) {
  SyncDevice& peer = add_device("peer");
  SyncDevice& mine = add_device("mine");
  const std::map<std::string, std::string> skipped{
      {".velmora/.sync-staged.velmora-0123cdef.tmp", "a spool file"},
      {".velmora/.sync-staged.tmp-0123abcd", "an earlier version's spool file"},
      {".velmora/.sync.key.tmp-0badf00d", "an earlier version's temporary of a sync file"},
      {".velmora/.today.json.Xy12ab34.tmp", "an earlier version's temporary of a save"},
      {".velmora/sync-state.json", "another device's own file"},
  };
  const std::map<std::string, std::string> look_alikes{
      {".velmora/.sync-staged.tmp-xxxxxxxx", "not hexadecimal"},
      {".velmora/.sync-staged.tmp-0123ABCD", "upper-case"},
      {".velmora/.sync-staged.tmp-0123abc", "seven digits"},
      {".velmora/.sync-staged.tmp-0123abcd.md", "more after the digits"},
  };
  peer.write("notes/a.md", "a note");
  sync_ok(peer);
  // Put there by a client that never skipped such names.
  auto remote = load_manifest(store(), key_);
  ASSERT_TRUE(remote && remote->has_value());
  Manifest manifest = **remote;
  std::map<std::string, std::string> contents;
  for (const auto* planted : {&skipped, &look_alikes}) {
    for (const auto& [path, text] : *planted) {
      manifest.files["planted-" + path] =
          ManifestEntry{path, Zone::Mutable, content_hash(text), UtcTime::now(), "old-client", 1};
      contents[content_hash(text)] = text;
    }
  }
  auto put = testing::put_raw_manifest(store(), manifest, key_, contents);
  ASSERT_TRUE(put) << put.error().display();

  std::map<std::string, std::string> synced = look_alikes;
  std::set<std::string> everything{"notes/a.md"};
  for (const auto& [path, _] : skipped) everything.insert(path);
  for (const auto& [path, _] : look_alikes) everything.insert(path);
  for (int round = 0; round < 3; ++round) {
    for (SyncDevice* device : {&mine, &peer}) {
      const std::string own = device == &mine ? "notes/mine.md" : "notes/a.md";
      device->write(own, "round " + std::to_string(round));
      synced[own] = "round " + std::to_string(round);
      sync_ok(*device);
      auto now = load_manifest(store(), key_);
      ASSERT_TRUE(now && now->has_value());
      everything.insert(own);
      EXPECT_EQ(remote_paths(**now), everything) << device->vault() << ", round " << round;
    }
  }
  sync_ok(mine);
  EXPECT_EQ(mine.files(), synced);
  EXPECT_EQ(peer.files(), synced);
  for (const auto& [path, text] : skipped) {
    EXPECT_NE(mine.read(path), text) << path;
    EXPECT_NE(peer.read(path), text) << path;
  }
  expect_converged();
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncScenario, ::testing::Values("moto", "radosgw"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vault_sync
