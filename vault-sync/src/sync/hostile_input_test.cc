// Passes against moto facing what a compromised peer or a careless program can leave behind: manifests that name
// files in other spellings, links planted in the vault, a session queue aimed through them, files the scan
// cannot read, paths deeper than the system takes at once. After each, the bucket and the vault hold exactly what
// they should, and nothing outside the vault has changed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>
#include <optional>
#include <set>
#include <sstream>

#include "crypto/blob.h"
#include "local/local_files.h"
#include "manifest/remote_manifest.h"
#include "paths/vault_paths.h"
#include "records/quoted_text.h"
#include "records/state_records.h"
#include "scan/content_hash.h"
#include "scan/local_scan.h"
#include "state/sync_files.h"
#include "store/object_requests.h"
#include "support/fault_proxy.h"
#include "support/moto_bucket_test.h"
#include "support/raw_bucket.h"
#include "support/sync_device.h"
#include "support/temp_vault.h"
#include "sync/bucket_cleanup.h"
#include "sync/sync_engine.h"
#include "sync/unsafe_path.h"
#include "sync/vault_pass_lock.h"
#include "sync/vault_writer.h"
#include "sync/write_spool.h"

namespace vault_sync {
namespace {

namespace fs = std::filesystem;
using testing::SyncDevice;

std::string text_of(const fs::path& path) {
  auto read = read_local_file(path);
  return read ? *read : "<unreadable>";
}

std::map<std::string, std::string> files_below(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (const auto& item : fs::recursive_directory_iterator(folder))
    if (item.is_regular_file()) found[item.path().lexically_relative(folder).generic_string()] = text_of(item.path());
  return found;
}

unsigned mode_of(const fs::path& path) { return static_cast<unsigned>(fs::status(path).permissions()); }

// "d/d/…/d/<file>" below `levels` folders.
std::string nested_path(std::size_t levels, const std::string& file) {
  std::string path;
  for (std::size_t i = 0; i < levels; ++i) path += "d/";
  return path + file;
}

class VaultGuardsOnMoto : public testing::MotoBucketTest {
 protected:
  // A fresh bucket and a device on it, with a vault folder and a folder outside it under the test's root.
  void start(const std::string& name) {
    use_new_bucket("guards");
    vault_ = root_.root() / ("vault-" + name);
    outside_ = root_.root() / ("outside-" + name);
    fs::create_directories(outside_);
    device_ = device_at(vault_);
  }

  std::unique_ptr<SyncDevice> device_at(const fs::path& vault) {
    return std::make_unique<SyncDevice>(vault, [this] { return store(); }, key_);
  }

  Manifest remote() const {
    auto loaded = load_manifest(store(), key_);
    EXPECT_TRUE(loaded) << loaded.error().display();
    return loaded && loaded->has_value() ? **loaded : Manifest{};
  }

  // The second device: `manifest` with the entry at `path` (new, or replacing the one there) holding `content`,
  // written as raw shards.
  void put_remote_entry(const std::string& path, const std::string& content, Manifest manifest) {
    std::string key = "hostile-entry";
    for (const auto& [k, entry] : manifest.files)
      if (entry.path == path) key = k;
    manifest.files[key] = ManifestEntry{path, Zone::Mutable, content_hash(content), UtcTime::now(), "peer", 9};
    auto put = testing::put_raw_manifest(store(), manifest, key_, {{content_hash(content), content}});
    ASSERT_TRUE(put) << put.error().display();
  }

  static void sync_ok(const SyncDevice& device) {
    auto result = device.sync();
    ASSERT_TRUE(result) << device.vault() << ": " << result.error().display();
  }

  // One pass of `device`, with what it wrote to standard error.
  static std::pair<Result<SyncResult>, std::string> sync_with_stderr(const SyncDevice& device) {
    ::testing::internal::CaptureStderr();
    auto result = device.sync();
    return {std::move(result), ::testing::internal::GetCapturedStderr()};
  }

  testing::TempVault root_;
  fs::path vault_, outside_;
  std::unique_ptr<SyncDevice> device_;
};

TEST_F(VaultGuardsOnMoto, HostileManifestsAndQueuesChangeNothingTheyShouldNot) {
  struct Case {
    std::string remote_path;  // an entry the second device writes; empty for none
    std::string queued_path;  // an entry planted in this device's session queue; empty for none
    bool refused = false;     // the pass fails with the unsafe-path error naming `remote_path`
  };
  std::vector<Case> cases;
  for (const SyncFile& file : kSyncFiles) {
    if (file.scope != SyncFileScope::DevicePrivate) continue;
    for (const std::string spelling : {".velmora//", ".velmora/./", "././.velmora/", "./.velmora/"})
      cases.push_back({spelling + std::string(file.name()), "", true});
    cases.push_back({std::string(file.path), "", false});  // canonical: never travels, silently left alone
    // Below its name, as if it were a folder: made one, it would stand where this device's own file goes (and its
    // pass would fail on it at every start), so it is left alone too.
    cases.push_back({std::string(file.path) + "/x.md", "", false});
  }
  for (const std::string path : {std::string("notes/a.md/"), std::string("notes/"), std::string("notes/./b.md"),
                                 std::string("./notes/b.md"), std::string("notes/."), std::string("notes//b.md"),
                                 std::string("notes\\b.md"), std::string("escape/../../outside/victim.md"),
                                 "notes/" + std::string(5000, 'n') + ".md", nested_path(300, "x.md"),
                                 nested_path(2100, "x.md")})
    cases.push_back({path, "", true});
  for (const std::string path : {"escape/victim.md", "escape/new.md", "linked.md", "alias/new.md"}) {
    cases.push_back({path, "", false});  // not applied through a link, and the pass goes on
    cases.push_back({"", path, false});  // left queued
  }

  // One device in sync with its bucket, with links planted in its vault; every case starts from this state.
  start("table");
  std::ofstream(outside_ / "victim.md") << "keep me";
  device_->write("notes/a.md", "note");
  device_->write("inner/b.md", "inner");
  device_->write(".velmora/sync.key", "this device's key file");
  fs::create_directory_symlink(outside_, vault_ / "escape");
  fs::create_directory_symlink(vault_ / "inner", vault_ / "alias");
  fs::create_symlink(outside_ / "victim.md", vault_ / "linked.md");
  sync_ok(*device_);
  const Manifest synced = remote();
  std::map<std::string, std::optional<std::string>> synced_state;
  for (const char* file : {".velmora/sync-state.json", ".velmora/sync-hash-cache.json", ".velmora/change-journal.json",
                           ".velmora/session-queue.json"})
    synced_state[file] = device_->read(file);
  const std::string device_id = *device_->read(".velmora/device-id");
  const auto vault_synced = device_->files();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote_path.empty() ? "queued " + c.queued_path : c.remote_path.substr(0, 60));
    if (c.remote_path.empty()) {
      ASSERT_TRUE(testing::put_raw_manifest(store(), synced, key_));
    } else {
      put_remote_entry(c.remote_path, "hostile", synced);
    }
    for (const auto& [file, text] : synced_state) {
      if (text) {
        std::ofstream(vault_ / file, std::ios::binary | std::ios::trunc) << *text;
      } else {
        fs::remove(vault_ / file);
      }
    }
    if (!c.queued_path.empty()) {
      SessionQueue queue;
      queue.entries["planted"] = QueueEntry{c.queued_path, "hostile", UtcTime::now()};
      std::ofstream(vault_ / ".velmora/session-queue.json") << serialize_session_queue(queue);
    }
    const auto bucket_before = testing::bucket_objects(store());
    const auto queue_before = device_->read(".velmora/session-queue.json");
    const auto state_before = device_->read(".velmora/sync-state.json");

    auto [result, err] = sync_with_stderr(*device_);
    if (c.refused) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), unsafe_remote_path(c.remote_path));
      EXPECT_EQ(device_->read(".velmora/sync-state.json"), state_before);
    } else {
      ASSERT_TRUE(result) << result.error().display();
      SyncResult expected;
      // A change not applied through a link inside the vault is held, and the user is told where the link stands
      // (a link out of the vault is the scan's to hold).
      if (!c.remote_path.empty() && !c.remote_path.starts_with(".velmora/") && !c.remote_path.starts_with("escape/") &&
          c.remote_path != "linked.md") {
        const std::string link = c.remote_path.substr(0, c.remote_path.find('/'));
        expected.held = {{c.remote_path, "io: a symbolic link stands on the way to a synced file (path: " + link + ")"}};
      }
      EXPECT_EQ(*result, expected);
    }
    if (!c.refused && !c.remote_path.empty() && !c.remote_path.starts_with(".velmora/")) {
      // Behind a link out of the vault the scan holds the link itself; behind one inside, the pass holds the path.
      const std::string line =
          c.remote_path.starts_with("escape/") || c.remote_path == "linked.md"
              ? "[scan] keeping the last synced state of what cannot be read: " +
                    c.remote_path.substr(0, c.remote_path.find('/')) + " (" + kLinkOutsideVaultReason + ")\n"
              : "[sync] not applying a remote change through a symbolic link: " + c.remote_path + "\n";
      EXPECT_NE(err.find(line), std::string::npos) << err;
    }
    EXPECT_EQ(testing::bucket_objects(store()), bucket_before) << "the bucket changed";
    EXPECT_EQ(device_->files(), vault_synced) << "the vault changed";
    EXPECT_EQ(device_->read(".velmora/device-id"), device_id);
    EXPECT_EQ(device_->read(".velmora/sync.key"), "this device's key file");
    EXPECT_EQ(device_->read(".velmora/session-queue.json"), queue_before);
    for (const SyncFile& file : kSyncFiles)
      EXPECT_FALSE(fs::is_directory(fs::symlink_status(vault_ / file.path))) << file.path << " became a folder";
    EXPECT_EQ(files_below(outside_), (std::map<std::string, std::string>{{"victim.md", "keep me"}}));
    EXPECT_FALSE(fs::exists(vault_ / "inner/new.md"));
    EXPECT_TRUE(fs::is_symlink(vault_ / "linked.md"));
  }
}

TEST_F(VaultGuardsOnMoto, ReplacedFilesKeepTheirModeAndTheSettingsFromAPeerStayOwnerOnly) {
  start("modes");
  auto peer = device_at(root_.root() / "peer");
  device_->write("notes/n.md", "first");
  device_->write("bin/tool.sh", "#!/bin/sh");
  fs::permissions(vault_ / "bin/tool.sh", static_cast<fs::perms>(0755));
  sync_ok(*device_);
  sync_ok(*peer);
  fs::permissions(peer->vault() / "notes/n.md", static_cast<fs::perms>(0640));
  fs::permissions(peer->vault() / "bin/tool.sh", static_cast<fs::perms>(0750));

  device_->write("notes/n.md", "second");
  device_->write("bin/tool.sh", "#!/bin/sh\necho");
  // The host writes the settings owner-only; a peer's pass brings them to this device.
  device_->write(".velmora/sync-config.json", R"({"secret_key":"s1"})");
  fs::permissions(vault_ / ".velmora/sync-config.json", static_cast<fs::perms>(0600));
  sync_ok(*device_);
  sync_ok(*peer);
  EXPECT_EQ(peer->read("notes/n.md"), "second");
  EXPECT_EQ(mode_of(peer->vault() / "notes/n.md"), 0640u);
  EXPECT_EQ(mode_of(peer->vault() / "bin/tool.sh"), 0750u);
  EXPECT_EQ(peer->read(".velmora/sync-config.json"), R"({"secret_key":"s1"})");
  EXPECT_EQ(mode_of(peer->vault() / ".velmora/sync-config.json"), 0600u);

  // Even over a copy that a careless program left readable by everyone.
  fs::permissions(peer->vault() / ".velmora/sync-config.json", static_cast<fs::perms>(0644));
  device_->write(".velmora/sync-config.json", R"({"secret_key":"s2"})");
  sync_ok(*device_);
  sync_ok(*peer);
  EXPECT_EQ(peer->read(".velmora/sync-config.json"), R"({"secret_key":"s2"})");
  EXPECT_EQ(mode_of(peer->vault() / ".velmora/sync-config.json"), 0600u);
}

TEST_F(VaultGuardsOnMoto, ADeepTreeSyncsBetweenTwoDevicesAndNothingIsDeleted) {
  start("deep");
  auto peer = device_at(root_.root() / "peer");
  std::string folder;
  for (int i = 0; i < 19; ++i) folder += std::string(200, static_cast<char>('a' + i)) + "/";
  const std::string deep = folder + std::string(180, 'n') + ".md";
  ASSERT_GT(deep.size(), 3990u);
  ASSERT_LE(deep.size(), kMaxVaultPathBytes);
  const auto write_deep = [](const SyncDevice& device, const std::string& relative, const std::string& text) {
    auto writer = VaultWriter::open(device.vault());
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->write(relative, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
  };
  const auto deep_text = [](const SyncDevice& device, const std::string& relative) {
    return text_of(device.vault() / relative);
  };
  write_deep(*device_, deep, "written deep down");
  device_->write("notes/top.md", "top");
  for (int round = 0; round < 2; ++round) {
    sync_ok(*device_);
    sync_ok(*peer);
  }
  EXPECT_EQ(deep_text(*peer, deep), "written deep down");

  write_deep(*peer, deep, "edited on the peer");
  write_deep(*peer, folder + "second.md", "added on the peer");
  for (int round = 0; round < 2; ++round) {
    sync_ok(*peer);
    sync_ok(*device_);
  }
  EXPECT_EQ(deep_text(*device_, deep), "edited on the peer");
  EXPECT_EQ(deep_text(*device_, folder + "second.md"), "added on the peer");
  std::set<std::string> remote_paths;
  for (const auto& [_, entry] : remote().files) remote_paths.insert(entry.path);
  EXPECT_EQ(remote_paths, (std::set<std::string>{deep, folder + "second.md", "notes/top.md"}));
}

TEST_F(VaultGuardsOnMoto, AFolderLinkAPeerEditsBehindHoldsThatPathAndLosesNothing) {
  start("link");
  auto peer = device_at(root_.root() / "peer");
  // A link to another folder of the vault syncs under both names (one out of the vault is not synced at all).
  device_->write("inner/x.md", "behind the link");
  fs::create_directory_symlink(vault_ / "inner", vault_ / "shared");
  device_->write("notes/other.md", "other");
  sync_ok(*device_);
  sync_ok(*peer);
  EXPECT_EQ(peer->read("shared/x.md"), "behind the link");  // the peer holds a real folder

  peer->write("shared/x.md", "edited on the peer");
  peer->write("notes/other.md", "other, edited on the peer");
  peer->write("notes/new.md", "new on the peer");
  sync_ok(*peer);
  const Manifest peer_manifest = remote();

  for (int pass = 0; pass < 2; ++pass) {
    auto [result, err] = sync_with_stderr(*device_);
    ASSERT_TRUE(result) << result.error().display();
    EXPECT_EQ(err, "[sync] not applying a remote change through a symbolic link: shared/x.md\n");
    EXPECT_EQ(device_->read("notes/other.md"), "other, edited on the peer");
    EXPECT_EQ(device_->read("notes/new.md"), "new on the peer");
    EXPECT_EQ(text_of(vault_ / "inner/x.md"), "behind the link");
    // The peer's version stays in the bucket: this device's older one is not uploaded over it.
    EXPECT_EQ(remote(), peer_manifest) << "pass " << pass;
  }

  // Once the link is gone, the change arrives.
  fs::remove(vault_ / "shared");
  sync_ok(*device_);
  EXPECT_EQ(device_->read("shared/x.md"), "edited on the peer");
  EXPECT_EQ(text_of(vault_ / "inner/x.md"), "behind the link");
}

TEST_F(VaultGuardsOnMoto, AFileThatCannotBeReadIsNeverTakenAsDeleted) {
  start("unreadable");
  auto peer = device_at(root_.root() / "peer");
  device_->write("notes/a.md", "a");
  device_->write("notes/b.md", "b");
  sync_ok(*device_);
  sync_ok(*peer);

  // notes/a.md turns into a file the scan does not read: a link to a file outside the vault (one whose read would
  // fail besides: address 0 of the reading process is never mapped).
  fs::remove(vault_ / "notes/a.md");
  fs::create_symlink("/proc/self/mem", vault_ / "notes/a.md");
  peer->write("notes/a.md", "a, edited on the peer");
  peer->write("notes/b.md", "b, edited on the peer");
  sync_ok(*peer);
  const Manifest peer_manifest = remote();

  for (int pass = 0; pass < 2; ++pass) {
    auto [result, err] = sync_with_stderr(*device_);
    ASSERT_TRUE(result) << result.error().display();
    EXPECT_EQ(err,
              "[scan] keeping the last synced state of what cannot be read: notes/a.md (a symbolic link that leads "
              "outside the vault)\n");
    EXPECT_EQ(result->deleted_remote, 0u);
    EXPECT_EQ(device_->read("notes/b.md"), "b, edited on the peer");
    EXPECT_EQ(remote(), peer_manifest) << "pass " << pass;
  }
  sync_ok(*peer);
  EXPECT_EQ(peer->read("notes/a.md"), "a, edited on the peer");

  // Readable again: the peer's edit arrives.
  fs::remove(vault_ / "notes/a.md");
  sync_ok(*device_);
  EXPECT_EQ(device_->read("notes/a.md"), "a, edited on the peer");
}

TEST_F(VaultGuardsOnMoto, ALinkOutOfTheVaultIsLeftOutOfThePassWhileLinksInsideItSync) {
  start("links-out");
  auto peer = device_at(root_.root() / "peer-links");
  std::ofstream(outside_ / "shadow") << "root:secret";
  fs::create_directories(outside_ / "folder");
  std::ofstream(outside_ / "folder/x.md") << "outside note";
  device_->write("notes/real.md", "inside");
  device_->write("other/b.md", "b");
  fs::create_symlink(outside_ / "shadow", vault_ / "notes/shadow.md");
  fs::create_symlink(outside_ / "folder", vault_ / "notes/outfolder");
  fs::create_symlink("../../" + outside_.filename().string() + "/shadow", vault_ / "notes/relative.md");
  fs::create_symlink(vault_ / "notes/real.md", vault_ / "notes/alias.md");
  fs::create_symlink("../other", vault_ / "notes/infolder");

  for (int pass = 0; pass < 2; ++pass) {
    auto [result, err] = sync_with_stderr(*device_);
    ASSERT_TRUE(result) << result.error().display();
    std::multiset<std::string> lines;
    std::istringstream text(err);
    for (std::string line; std::getline(text, line);) lines.insert(line);
    const std::string kept = "[scan] keeping the last synced state of what cannot be read: ";
    const std::string why = " (a symbolic link that leads outside the vault)";
    EXPECT_EQ(lines, (std::multiset<std::string>{kept + "notes/outfolder" + why, kept + "notes/relative.md" + why,
                                                 kept + "notes/shadow.md" + why}))
        << "pass " << pass;
  }
  std::set<std::string> paths;
  for (const auto& [key, entry] : remote().files) paths.insert(entry.path);
  EXPECT_EQ(paths, (std::set<std::string>{"notes/alias.md", "notes/infolder/b.md", "notes/real.md", "other/b.md"}));

  sync_ok(*peer);
  EXPECT_EQ(files_below(peer->vault()).count("notes/shadow.md"), 0u);
  EXPECT_EQ(peer->read("notes/alias.md"), "inside");
  EXPECT_EQ(text_of(outside_ / "shadow"), "root:secret");
}

TEST_F(VaultGuardsOnMoto, AContentAnswerPastWhatTheDiskCanSpareEndsItsTransferUnwritten) {
  start("spool");
  const std::string hash = "sha256:" + std::string(64, '1');
  Manifest manifest;
  manifest.files["big"] = ManifestEntry{"attachments/big.bin", Zone::Mutable, hash, UtcTime::now(), "peer", 1};
  ASSERT_TRUE(testing::put_raw_manifest(store(), manifest, key_));
  device_->write("notes/mine.md", "mine");
  fs::create_directories(vault_ / ".velmora");
  const std::string content_path = "/" + bucket_ + "/content/";
  const auto free_space = [this] { return fs::space(vault_).available; };

  const struct {
    const char* what;
    testing::Fault fault;
    bool small_room;  // the pass may take no more than a few MiB of the disk
    std::string error_start;
  } cases[] = {
      {"an answer that announces a tebibyte", testing::Fault::flood(content_path, std::size_t{1} << 40), false,
       "store: the answer for content " + quoted_value(hash) + " announces 1099511627776 bytes, more than the "},
      {"an answer without a length that goes on past the room", testing::Fault::flood_without_length(content_path, std::size_t{1} << 30),
       true, std::string("io: ") + kSpoolFullText},
  };
  for (const auto& c : cases) {
    testing::FaultProxy proxy(server_.endpoint);
    proxy.script(c.fault);
    SyncEngine engine{testing::store_at(proxy.endpoint(), bucket_), vault_, std::nullopt, key_};
    if (c.small_room) engine.spool_reserve_bytes = free_space() - 8 * 1024 * 1024;
    auto result = run_sync_pass(engine);
    ASSERT_FALSE(result) << c.what;
    EXPECT_TRUE(result.error().display().starts_with(c.error_start)) << c.what << ": " << result.error().display();
    std::size_t content_gets = 0;
    for (const auto& request : proxy.requests())
      if (request.method == "GET" && request.target.starts_with(content_path)) ++content_gets;
    EXPECT_EQ(content_gets, 1u) << c.what << ": a refused answer is not asked for again";
    EXPECT_FALSE(fs::exists(vault_ / "attachments/big.bin")) << c.what;
    for (const auto& entry : fs::directory_iterator(vault_ / ".velmora"))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".sync-staged")) << c.what << ": " << entry.path();
    EXPECT_EQ(device_->read("notes/mine.md"), "mine") << c.what;
  }
}

// A remote file whose way on this device is taken by something the pass cannot write over (a folder, a pipe, a
// file where its folder goes) is held and reported, naming the path and what stands there; nothing is fetched or
// counted for it, no quicker pass is asked for, the bucket stays as the peer left it (what stands in the way is not
// uploaded either), and the file arrives once the way is free.
TEST_F(VaultGuardsOnMoto, ARemoteFileWhereSomethingElseStandsIsHeldAndReportedNeverDownloaded) {
  const struct {
    const char* what;
    std::string remote_path;
    std::function<void(const fs::path& vault)> block;
    std::function<void(const fs::path& vault)> unblock;
    std::string error;
  } cases[] = {
      {"a folder", "notes/x.md", [](const fs::path& v) { fs::create_directories(v / "notes/x.md"); },
       [](const fs::path& v) { fs::remove(v / "notes/x.md"); },
       "io: a folder stands where a synced file goes (path: notes/x.md)"},
      {"a named pipe", "notes/x.md",
       [](const fs::path& v) {
         fs::create_directories(v / "notes");
         ASSERT_EQ(::mkfifo((v / "notes/x.md").c_str(), 0600), 0);
       },
       [](const fs::path& v) { fs::remove(v / "notes/x.md"); },
       "io: something other than a file stands where a synced file goes (path: notes/x.md)"},
      {"a file where its folder goes", "docs/x.md",
       [](const fs::path& v) { std::ofstream(v / "docs") << "in the way"; },
       [](const fs::path& v) { fs::remove(v / "docs"); },
       "io: a file stands where a synced file's folder goes (path: docs)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start(std::string("blocked-") + std::to_string(&c - cases));
    auto peer = device_at(root_.root() / ("peer-" + std::to_string(&c - cases)));
    device_->write("notes/other.md", "other");
    sync_ok(*device_);
    sync_ok(*peer);
    peer->write(c.remote_path, "the peer's note");
    sync_ok(*peer);
    const Manifest peer_manifest = remote();
    c.block(vault_);

    for (int pass = 0; pass < 2; ++pass) {
      auto [result, err] = sync_with_stderr(*device_);
      ASSERT_TRUE(result) << result.error().display();
      EXPECT_EQ(result->downloaded, 0u);
      EXPECT_EQ(result->saved_during_pass, 0u) << "a quicker pass would meet the same";
      EXPECT_EQ(result->held, (std::vector<HeldPathRecord>{{c.remote_path, c.error}})) << "pass " << pass;
      EXPECT_NE(err.find("[sync] not applying the remote change of " + c.remote_path + ": " + c.error + "\n"),
                std::string::npos)
          << err;
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(vault_ / c.remote_path)));
      std::set<std::string> remote_paths;
      for (const auto& [_, entry] : remote().files) remote_paths.insert(entry.path);
      EXPECT_TRUE(remote_paths.contains(c.remote_path)) << "the peer's file left the bucket";
      // What stands in the way is the user's and stays here until they move it: uploaded, it would stand in the
      // way of the peer's file on every device.
      EXPECT_EQ(remote(), peer_manifest) << "pass " << pass;
    }

    c.unblock(vault_);
    auto freed = device_->sync();
    ASSERT_TRUE(freed) << freed.error().display();
    EXPECT_TRUE(freed->held.empty());
    EXPECT_EQ(device_->read(c.remote_path), "the peer's note");
  }
}

// A file whose name is long in bytes (64 CJK characters), changed on two devices: the pass keeps both versions, the
// other device's in a copy whose name is cut to fit a file name, and every device ends with both.
TEST_F(VaultGuardsOnMoto, AFileWithALongNameChangedOnTwoDevicesGetsACopyThatFits) {
  start("long-name-conflict");
  auto peer = device_at(root_.root() / "peer");
  std::string name;
  for (int i = 0; i < 64; ++i) name += "\xe6\x96\x87";
  const std::string path = "files/" + name + ".bin";
  device_->write(path, "first");
  sync_ok(*device_);
  sync_ok(*peer);
  device_->write(path, "this device's");
  peer->write(path, "the peer's");
  sync_ok(*peer);
  auto result = device_->sync();
  ASSERT_TRUE(result) << result.error().display();
  ASSERT_EQ(result->conflicts.size(), 1u);
  const std::string copy = result->conflicts[0].copy;
  EXPECT_LE(fs::path(copy).filename().string().size(), kMaxPathComponentBytes) << copy;
  EXPECT_EQ(device_->read(path), "this device's");
  EXPECT_EQ(device_->read(copy), "the peer's");
  sync_ok(*peer);
  EXPECT_EQ(peer->files(), device_->files());
}

// A conflict copy holds another device's version of a file: it is as private as the file it stands beside.
TEST_F(VaultGuardsOnMoto, AConflictCopyTakesItsOriginalsMode) {
  start("copy-mode");
  auto peer = device_at(root_.root() / "peer");
  device_->write("private/diary.bin", "first");
  sync_ok(*device_);
  sync_ok(*peer);
  device_->write("private/diary.bin", "this device's");
  fs::permissions(vault_ / "private/diary.bin", static_cast<fs::perms>(0600));
  peer->write("private/diary.bin", "the peer's");
  sync_ok(*peer);
  auto result = device_->sync();
  ASSERT_TRUE(result) << result.error().display();
  ASSERT_EQ(result->conflicts.size(), 1u);
  const fs::path copy = vault_ / result->conflicts[0].copy;
  EXPECT_EQ(text_of(copy), "the peer's");
  EXPECT_EQ(mode_of(copy), 0600u);
  EXPECT_EQ(mode_of(vault_ / "private/diary.bin"), 0600u);
}

// The temporary file of a save in a note folder, met while the save runs or left by one cut short, is never
// uploaded; one old enough to be a leftover goes. A file of another program's that merely looks like an earlier
// version's temporary is a vault file: it travels and stays.
TEST_F(VaultGuardsOnMoto, TemporaryFilesOfSavesNeverTravelAndLeftoversGo) {
  start("temporaries");
  auto peer = device_at(root_.root() / "peer");
  device_->write("notes/n.md", "a note");
  std::ofstream(vault_ / "notes/.n.md.velmora-0a1b2c3d.tmp") << "a save under way";
  std::ofstream(vault_ / "notes/.gone.md.velmora-abcdef12.tmp") << "a save cut short";
  fs::last_write_time(vault_ / "notes/.gone.md.velmora-abcdef12.tmp",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  std::ofstream(vault_ / ".velmora/.today.json.velmora-00001111.tmp") << "{}";
  std::ofstream(vault_ / "notes/.other.md.AbCdEf12.tmp") << "another program's file";
  fs::last_write_time(vault_ / "notes/.other.md.AbCdEf12.tmp", fs::file_time_type::clock::now() - std::chrono::hours(1));

  auto [result, err] = sync_with_stderr(*device_);
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->uploaded, 2u);
  EXPECT_NE(err.find("[scan] removing a temporary file that a save cut short left behind: notes/.gone.md.velmora-abcdef12.tmp\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("notes/.other.md.AbCdEf12.tmp"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(vault_ / "notes/.gone.md.velmora-abcdef12.tmp"));
  EXPECT_TRUE(fs::exists(vault_ / "notes/.n.md.velmora-0a1b2c3d.tmp")) << "a save under way lost its file";
  EXPECT_TRUE(fs::exists(vault_ / "notes/.other.md.AbCdEf12.tmp")) << "another program's file was removed";
  std::set<std::string> remote_paths;
  for (const auto& [_, entry] : remote().files) remote_paths.insert(entry.path);
  EXPECT_EQ(remote_paths, (std::set<std::string>{"notes/n.md", "notes/.other.md.AbCdEf12.tmp"}));
  sync_ok(*peer);
  EXPECT_EQ(peer->files(), (std::map<std::string, std::string>{{"notes/n.md", "a note"},
                                                               {"notes/.other.md.AbCdEf12.tmp", "another program's file"}}));
}

// A folder nested thousands of levels deep (any local program can make one) is walked no deeper than a vault path
// may go: the pass ends well, holds that folder and tells the user where it is, every pass after it runs too, and
// the rest of the vault syncs. Nothing below it reaches the bucket.
TEST_F(VaultGuardsOnMoto, AFolderNestedThousandsDeepIsHeldAndToldNeverACrash) {
  start("deep-folder");
  auto peer = device_at(root_.root() / "peer");
  device_->write("notes/a.md", "a");
  testing::make_nested_folders(vault_ / "notes", 2100, "bottom.md", "two thousand folders down");
  std::string held_folder = "notes";
  for (std::size_t i = 1; i < kMaxVaultPathDepth; ++i) held_folder += "/d";
  const std::vector<HeldPathRecord> told{
      {held_folder, "io: " + std::string(kTooDeepReason) + " (path: " + held_folder + ")"}};
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 2) device_->write("notes/b.md", "b, written between passes");
    auto [result, err] = sync_with_stderr(*device_);
    ASSERT_TRUE(result) << "pass " << pass << ": " << result.error().display();
    EXPECT_EQ(result->held, told) << "pass " << pass;
    EXPECT_NE(err.find("[scan] keeping the last synced state of what cannot be synced: " + told[0].error + "\n"),
              std::string::npos)
        << err.substr(0, 2000);
  }
  std::set<std::string> remote_paths;
  for (const auto& [_, entry] : remote().files) remote_paths.insert(entry.path);
  EXPECT_EQ(remote_paths, (std::set<std::string>{"notes/a.md", "notes/b.md"}));
  sync_ok(*peer);
  EXPECT_EQ(peer->files(),
            (std::map<std::string, std::string>{{"notes/a.md", "a"}, {"notes/b.md", "b, written between passes"}}));
}

// A peer's manifest naming a file nested deeper than a vault path may go (2,100 levels: too long as well; 300:
// short enough by bytes) is refused like any unsafe path, before anything is written; the next pass runs and
// refuses it again, and once the peer's entry is gone the vault syncs again.
TEST_F(VaultGuardsOnMoto, AManifestEntryNestedTooDeepIsRefusedAtEveryPassAndNothingIsWritten) {
  for (const std::size_t levels : {std::size_t{300}, std::size_t{2100}}) {
    SCOPED_TRACE(levels);
    start("deep-remote-" + std::to_string(levels));
    device_->write("notes/a.md", "a");
    sync_ok(*device_);
    const Manifest synced = remote();
    const std::string deep = nested_path(levels, "x.md");
    put_remote_entry(deep, "planted by a peer", synced);
    const auto vault_before = device_->files();
    for (int pass = 0; pass < 2; ++pass) {
      auto result = device_->sync();
      ASSERT_FALSE(result) << "pass " << pass;
      EXPECT_EQ(result.error(), unsafe_remote_path(deep));
    }
    EXPECT_EQ(device_->files(), vault_before);
    EXPECT_FALSE(fs::exists(vault_ / "d"));
    ASSERT_TRUE(testing::put_raw_manifest(store(), synced, key_));
    sync_ok(*device_);
  }
}

// A link in the vault to one of the program's own files in `.velmora` (this device's key, state and id, the bucket
// settings, anything there) is never read: nothing of them reaches the bucket under another name. Each is named on
// standard error as a file the pass cannot read, and the rest of the vault syncs.
TEST_F(VaultGuardsOnMoto, LinksToTheProgramsOwnFilesAreNeverUploaded) {
  start("private-links");
  auto peer = device_at(root_.root() / "peer");
  device_->write("notes/a.md", "a");
  device_->write(".velmora/workspace.json", "{}");
  sync_ok(*device_);  // the pass's own state files exist from here on
  device_->write(".velmora/sync.key", "the wrapped vault key");
  device_->write(".velmora/sync-config.json", R"({"secret_key":"s"})");
  std::set<std::string> links;
  for (const SyncFile& file : kSyncFiles) {
    // Each one there, so that no link dangles (one that leads nowhere is passed over in silence).
    if (!fs::exists(vault_ / file.path)) std::ofstream(vault_ / file.path) << "";
    const std::string link = "notes/" + std::string(file.name()) + ".md";
    fs::create_symlink("../" + std::string(file.path), vault_ / link);
    links.insert(link);
  }
  fs::create_symlink("../.velmora", vault_ / "notes/app");
  fs::create_symlink(vault_ / ".velmora/sync.key", vault_ / "notes/absolute-key.md");
  fs::create_symlink("sync.key", vault_ / ".velmora/key-alias.json");
  links.insert({"notes/app", "notes/absolute-key.md", ".velmora/key-alias.json"});

  for (int pass = 0; pass < 2; ++pass) {
    auto [result, err] = sync_with_stderr(*device_);
    ASSERT_TRUE(result) << result.error().display();
    for (const std::string& link : links)
      EXPECT_NE(err.find("[scan] keeping the last synced state of what cannot be read: " + link + " (" +
                         kLinkIntoAppFolderReason + ")\n"),
                std::string::npos)
          << link << "\n" << err;
  }
  std::set<std::string> remote_paths;
  for (const auto& [_, entry] : remote().files) remote_paths.insert(entry.path);
  EXPECT_EQ(remote_paths,
            (std::set<std::string>{".velmora/sync-config.json", ".velmora/workspace.json", "notes/a.md"}));
  for (const auto& [key, _] : testing::bucket_objects(store())) {
    if (!key.starts_with("content/")) continue;
    auto sealed = get_object(store(), key);
    ASSERT_TRUE(sealed) << sealed.error().display();
    auto plain = decrypt_blob(key_, *sealed);
    ASSERT_TRUE(plain) << key;
    const std::string text(plain->begin(), plain->end());
    EXPECT_EQ(text.find("the wrapped vault key"), std::string::npos);
    EXPECT_EQ(text.find(*device_->read(".velmora/device-id")), std::string::npos);
  }
  sync_ok(*peer);
  EXPECT_FALSE(fs::exists(peer->vault() / "notes/sync.key.md"));
  EXPECT_FALSE(fs::exists(peer->vault() / "notes/device-id.md"));
}

// A hard link in the vault to one of the program's own files (the same file under a second name: this device's key
// and id, the bucket settings) is never uploaded under that name, at any pass while it is that file; nothing of
// them reaches the bucket, nor a peer as a plain note, and the rest of the vault syncs.
TEST_F(VaultGuardsOnMoto, HardLinksToTheProgramsOwnFilesAreNeverUploaded) {
  start("private-hard-links");
  auto peer = device_at(root_.root() / "peer");
  device_->write("notes/a.md", "a");
  sync_ok(*device_);
  device_->write(".velmora/sync.key", "the wrapped vault key");
  device_->write(".velmora/sync-config.json", R"({"secret_key":"s"})");
  for (const std::string name : {"sync.key", "device-id", "sync-config.json"})
    fs::create_hard_link(vault_ / ".velmora" / name, vault_ / "notes" / (name + ".md"));
  for (int pass = 0; pass < 2; ++pass) {
    auto [result, err] = sync_with_stderr(*device_);
    ASSERT_TRUE(result) << result.error().display();
    for (const std::string name : {"sync.key", "device-id", "sync-config.json"})
      EXPECT_NE(err.find("[scan] keeping the last synced state of what cannot be read: notes/" + name + ".md (" +
                         kHardLinkToAppFileReason + ")\n"),
                std::string::npos)
          << name << "\n" << err;
  }
  std::set<std::string> remote_paths;
  for (const auto& [_, entry] : remote().files) remote_paths.insert(entry.path);
  EXPECT_EQ(remote_paths, (std::set<std::string>{".velmora/sync-config.json", "notes/a.md"}));
  for (const auto& [key, _] : testing::bucket_objects(store())) {
    if (!key.starts_with("content/")) continue;
    auto sealed = get_object(store(), key);
    ASSERT_TRUE(sealed) << sealed.error().display();
    auto plain = decrypt_blob(key_, *sealed);
    ASSERT_TRUE(plain) << key;
    const std::string text(plain->begin(), plain->end());
    EXPECT_EQ(text.find("the wrapped vault key"), std::string::npos);
    EXPECT_EQ(text.find(*device_->read(".velmora/device-id")), std::string::npos);
  }
  sync_ok(*peer);
  EXPECT_FALSE(fs::exists(peer->vault() / "notes/sync-config.json.md"));
}

// A `.velmora` that is a symbolic link to a folder elsewhere: the pass takes neither its lock nor any state file
// through it, and says what is wrong and what to do; the folder it leads to is left exactly as it was, and so is
// the bucket. A cloud reset does not remove files through it either.
TEST_F(VaultGuardsOnMoto, AVelmoraThatIsALinkIsRefusedForTheLockAndEveryStateFile) {
  start("app-link");
  fs::create_directories(vault_ / "notes");
  std::ofstream(vault_ / "notes/a.md") << "a";
  std::ofstream(outside_ / "sync-state.json") << "someone else's file";
  std::ofstream(outside_ / "sync-hash-cache.json") << "someone else's file";
  fs::create_directory_symlink(outside_, vault_ / ".velmora");
  const auto outside_before = files_below(outside_);
  for (int pass = 0; pass < 2; ++pass) {
    auto result = device_->sync();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), SyncError::Io);
    EXPECT_EQ(result.error().display(),
              "io: " + std::string(kAppFolderIsLinkText) + " (path: " + (vault_ / ".velmora").string() + ")");
  }
  EXPECT_EQ(files_below(outside_), outside_before);
  EXPECT_TRUE(testing::bucket_objects(store()).empty());
  auto reset = remove_sync_state_files(vault_);
  ASSERT_FALSE(reset);
  EXPECT_EQ(reset.error(), std::string(kAppFolderIsLinkText) + " (path: " + (vault_ / ".velmora").string() + ")");
  EXPECT_EQ(files_below(outside_), outside_before);
}

TEST_F(VaultGuardsOnMoto, ALongRemotePathIsQuotedOnlyInPartInTheError) {
  start("long-path");
  const std::string path = "notes/" + std::string(50 * 1024 * 1024, 'p') + ".md";
  put_remote_entry(path, "a note with a name no vault can hold", Manifest{});
  const auto result = device_->sync();
  ASSERT_FALSE(result);
  const std::string text = result.error().display();
  EXPECT_LT(text.size(), 1024u);
  EXPECT_EQ(text, "manifest: unsafe path in remote manifest: \"notes/" + std::string(kQuotedValueBytes - 6, 'p') +
                      "\"\u2026 (" + std::to_string(path.size()) + " bytes)");
}

}  // namespace
}  // namespace vault_sync
