// Sync passes that lose a compare-and-swap race in a forced order, that fail at every request in turn, and a
// seeded random model of several devices editing and syncing with failures, all against real S3 servers.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "crypto/blob.h"
#include "crypto/random.h"
#include "manifest/remote_manifest.h"
#include "manifest/shard_index.h"
#include "scan/content_hash.h"
#include "state/pending_merges.h"
#include "store/content_transfers.h"
#include "store/listing.h"
#include "store/object_requests.h"
#include "support/connection_cutting_proxy.h"
#include "support/intercepting_proxy.h"
#include "support/s3_test_server.h"
#include "support/stderr_watch.h"
#include "support/sync_device.h"
#include "support/temp_vault.h"
#include "sync/bucket_cleanup.h"
#include "sync/conflict_copy_name.h"

namespace vault_sync {
namespace {

using testing::InterceptingProxy;
using testing::SyncDevice;

MasterKey random_master_key() {
  MasterKey key;
  fill_random(key.span());
  return key;
}

// A store of `server`'s bucket whose requests go through `endpoint`, signed with the server's credentials.
// Stores are pointed at their server through an environment variable while they are built, so building them is
// serialised when several threads replay scenarios at once.
std::mutex store_building;

R2Store store_via(const std::string& endpoint, const testing::S3TestServer& server, const std::string& bucket) {
  testing::S3TestServer routed = server;
  routed.endpoint = endpoint;
  std::lock_guard lock(store_building);
  return testing::store_on(routed, bucket);
}

// Several devices on one fresh bucket; the first device talks through an intercepting proxy.
class Devices {
 public:
  explicit Devices(const std::string& server_name, int count) {
    auto server = testing::started_server(server_name);
    if (!server) ADD_FAILURE() << server.error().display();
    server_ = server ? *server : testing::S3TestServer{};
    auto bucket = [&] {
      std::lock_guard lock(store_building);
      return testing::create_bucket(server_, "races");
    }();
    if (!bucket) ADD_FAILURE() << bucket.error().display();
    bucket_ = bucket ? *bucket : "missing";
    proxy_ = std::make_unique<InterceptingProxy>(server_.endpoint);
    make_devices(count);
  }

  SyncDevice& operator[](int i) { return *devices_[i]; }
  int size() const { return static_cast<int>(devices_.size()); }
  InterceptingProxy& proxy() { return *proxy_; }
  const testing::S3TestServer& server() const { return server_; }
  const std::string& bucket() const { return bucket_; }
  R2Store direct() const {
    std::lock_guard lock(store_building);
    return testing::store_on(server_, bucket_);
  }
  const MasterKey& key() const { return key_; }
  const std::filesystem::path& root() const { return root_.root(); }

  // Makes this set a replica of `other`: the same objects in the bucket and the same vault files (modification
  // times included), so one prepared state can be replayed many times.
  void copy_from(const Devices& other) {
    const R2Store from = other.direct(), to = direct();
    auto listed = list_objects(from);
    ASSERT_TRUE(listed) << listed.error().display();
    for (const ListedObject& object : *listed) {
      auto body = get_object(from, object.key);
      ASSERT_TRUE(body) << body.error().display();
      ASSERT_TRUE(put_object(to, object.key, *body));
    }
    key_ = other.key_;
    make_devices(size());
    for (int i = 0; i < size(); ++i) {
      namespace fs = std::filesystem;
      const fs::path source = other.devices_[i]->vault(), target = devices_[i]->vault();
      for (const auto& item : fs::recursive_directory_iterator(source)) {
        const fs::path copy = target / item.path().lexically_relative(source);
        if (item.is_directory()) {
          fs::create_directories(copy);
        } else {
          fs::create_directories(copy.parent_path());
          fs::copy_file(item.path(), copy, fs::copy_options::overwrite_existing);
          fs::last_write_time(copy, fs::last_write_time(item.path()));
        }
      }
    }
  }

  void converge() {
    proxy_->fail_from(0);
    for (int round = 0; round < 2; ++round)
      for (auto& device : devices_) {
        auto result = device->sync();
        ASSERT_TRUE(result) << device->vault() << ": " << result.error().display();
      }
  }

  void expect_converged() {
    const auto reference = devices_.front()->files();
    for (auto& device : devices_) EXPECT_EQ(device->files(), reference) << device->vault();
    auto remote = load_manifest(direct(), key_);
    ASSERT_TRUE(remote) << remote.error().display();
    for (auto& device : devices_)
      EXPECT_EQ(device->sync_state().last_synced_manifest, remote->value_or(Manifest{})) << device->vault();
    for (const auto& item : std::filesystem::directory_iterator(root_.root())) {
      bool is_vault = false;
      for (auto& device : devices_) is_vault |= item.path() == device->vault();
      EXPECT_TRUE(is_vault) << "written outside a vault: " << item.path();
    }
    for (auto& device : devices_) {
      auto quiet = device->sync();
      ASSERT_TRUE(quiet) << quiet.error().display();
      EXPECT_EQ(*quiet, SyncResult{}) << device->vault();
    }
  }

 private:
  void make_devices(int count) {
    devices_.clear();
    for (int i = 0; i < count; ++i) {
      const std::string name(1, static_cast<char>('a' + i));
      auto make_store = i == 0 ? std::function<R2Store()>([this] { return store_via(proxy_->endpoint(), server_, bucket_); })
                               : std::function<R2Store()>([this] { return direct(); });
      devices_.push_back(std::make_unique<SyncDevice>(root_.root() / name, make_store, key_));
    }
  }

  testing::S3TestServer server_;
  std::string bucket_;
  MasterKey key_ = random_master_key();
  testing::TempVault root_;
  std::unique_ptr<InterceptingProxy> proxy_;
  std::vector<std::unique_ptr<SyncDevice>> devices_;
};

const std::string kBase = "---\ntitle: Race\n---\nline one\nline two\nline three\nline four";

class SyncRace : public ::testing::TestWithParam<std::string> {};

TEST_P(SyncRace, PassThatLosesTheShardRaceRerunsAndConvergesWithoutLoss) {
  Devices devices(GetParam(), 2);
  SyncDevice& a = devices[0];
  SyncDevice& b = devices[1];
  a.write("notes/race.md", kBase);
  devices.converge();

  a.write("notes/race.md", "---\ntitle: Race\n---\nline one, from a\nline two\nline three\nline four");
  a.write("notes/only-a.md", "a's own note");
  b.write("notes/race.md", "---\ntitle: Race\n---\nline one\nline two\nline three\nline four, from b");
  b.write("notes/only-b.md", "b's own note");
  const auto a_before = a.files();

  devices.proxy().hold_next_shard_put();
  Result<SyncResult> a_result = SyncResult{};
  std::thread a_pass([&] { a_result = a.sync(); });
  ASSERT_TRUE(devices.proxy().wait_until_held(30));
  // While A's first shard write waits, B commits and A's vault is still untouched.
  auto b_result = b.sync();
  ASSERT_TRUE(b_result) << b_result.error().display();
  EXPECT_EQ(a.files(), a_before);
  devices.proxy().release();
  a_pass.join();
  ASSERT_TRUE(a_result) << a_result.error().display();

  devices.converge();
  devices.expect_converged();
  EXPECT_EQ(b.read("notes/race.md"),
            "---\ntitle: Race\n---\nline one, from a\nline two\nline three\nline four, from b");
  EXPECT_EQ(b.read("notes/only-a.md"), "a's own note");
  EXPECT_EQ(a.read("notes/only-b.md"), "b's own note");
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncRace, ::testing::Values("moto", "radosgw"),
                         [](const auto& info) { return info.param; });

// Garbage collection on one device while another device's pass has stored a note's content and waits to write the
// shard that names it: the content is too young to collect, so the note reaches the bucket whole.
TEST(GarbageCollectionDuringAPassOnMoto, ContentOfAPassNotYetCommittedIsSpared) {
  Devices devices("moto", 2);
  SyncDevice& writer = devices[0];  // its requests go through the proxy
  SyncDevice& collector = devices[1];
  writer.write("notes/old.md", "an earlier note");
  devices.converge();

  writer.write("notes/new.md", "a note whose shard is not written yet");
  devices.proxy().hold_next_shard_put();
  Result<SyncResult> written = SyncResult{};
  std::thread pass([&] { written = writer.sync(); });
  ASSERT_TRUE(devices.proxy().wait_until_held(30));

  const SyncEngine engine{devices.direct(), collector.vault(), std::nullopt, devices.key()};
  auto collected = run_garbage_collection(engine);
  devices.proxy().release();
  pass.join();
  ASSERT_TRUE(collected) << collected.error().display();
  EXPECT_EQ(collected->blobs_removed, 0u);
  ASSERT_TRUE(written) << written.error().display();

  devices.converge();
  devices.expect_converged();
  EXPECT_EQ(collector.read("notes/new.md"), "a note whose shard is not written yet");
  EXPECT_EQ(writer.read("notes/new.md"), "a note whose shard is not written yet");
}

// A note that both devices changed on the same line, so that the first device's merge holds a clash block, and a
// new file of that device whose shard is written after the note's (shards go out in ascending number).
struct ClashPaths {
  std::string note, other;
};

ClashPaths clash_paths() {
  ClashPaths paths;
  for (int i = 0; paths.note.empty(); ++i) {
    const std::string note = "notes/clash-" + std::to_string(i) + ".md";
    if (manifest_shard_index(note) < 7) paths.note = note;
  }
  for (int i = 0; paths.other.empty(); ++i) {
    const std::string other = "notes/other-" + std::to_string(i) + ".md";
    if (manifest_shard_index(other) > manifest_shard_index(paths.note)) paths.other = other;
  }
  return paths;
}

// Plays the clash on fresh devices. With `answer` set, the PUT of the other file's shard in the first device's
// pass is answered with that status, after the note's shard is already written. Returns the note as each device
// holds it once both have synced.
std::pair<std::optional<std::string>, std::optional<std::string>> merged_clash(std::optional<int> answer) {
  const ClashPaths paths = clash_paths();
  Devices devices("moto", 2);
  SyncDevice& a = devices[0];
  SyncDevice& b = devices[1];
  a.write(paths.note, "one\ntwo\nthree");
  devices.converge();
  a.write(paths.note, "one\ntwo from a\nthree");
  b.write(paths.note, "one\ntwo from b\nthree");
  EXPECT_TRUE(b.sync());
  a.write(paths.other, "stored with the merge");

  if (answer) devices.proxy().answer_next_put(manifest_shard_key(manifest_shard_index(paths.other)), *answer);
  auto merged = a.sync();  // a lost race (412) is run again at once
  if (answer == 500) {
    EXPECT_FALSE(merged);
    // The merged note is in the bucket while this device still holds its own edit.
    auto remote = load_manifest(devices.direct(), devices.key());
    EXPECT_TRUE(remote && remote->has_value());
    if (remote && remote->has_value())
      for (const auto& [key, entry] : (*remote)->files)
        if (entry.path == paths.note) EXPECT_NE(entry.content_hash, content_hash("one\ntwo from b\nthree"));
    EXPECT_EQ(a.read(paths.note), "one\ntwo from a\nthree");
    merged = a.sync();
  }
  EXPECT_TRUE(merged) << merged.error().display();
  devices.converge();
  devices.expect_converged();
  EXPECT_FALSE(std::filesystem::exists(a.vault() / kPendingMergesFile));
  return {a.read(paths.note), b.read(paths.note)};
}

std::size_t clash_blocks(const std::string& text) {
  std::size_t count = 0;
  for (auto at = text.find("<<<<<<< local"); at != std::string::npos; at = text.find("<<<<<<< local", at + 1)) ++count;
  return count;
}

TEST(CommitCutShortOnMoto, ANoteMergedByAnInterruptedCommitIsNotMergedAgain) {
  const auto uninterrupted = merged_clash(std::nullopt);
  ASSERT_TRUE(uninterrupted.first.has_value());
  EXPECT_EQ(clash_blocks(*uninterrupted.first), 1u) << *uninterrupted.first;
  EXPECT_EQ(uninterrupted.second, uninterrupted.first);
  for (const int answer : {412, 500}) {
    SCOPED_TRACE(::testing::Message() << "the other shard's PUT answered " << answer);
    const auto cut_short = merged_clash(answer);
    ASSERT_TRUE(cut_short.first.has_value());
    EXPECT_EQ(clash_blocks(*cut_short.first), 1u) << *cut_short.first;
    EXPECT_EQ(cut_short.first, uninterrupted.first);
    EXPECT_EQ(cut_short.second, uninterrupted.first);
  }
}

// Where a held pass of the first device waits: at its first shard read, right after its scan; or at its first
// shard write, after every read and before any local write.
enum class HoldAt { FirstShardRead, FirstShardWrite };

void hold(InterceptingProxy& proxy, HoldAt at) {
  if (at == HoldAt::FirstShardRead) {
    proxy.hold_next_request("GET", "/manifests/");
  } else {
    proxy.hold_next_shard_put();
  }
}

// Runs one pass of `device` (which talks through the proxy) held at `at`, calls `meanwhile` while it waits, and
// returns its outcome.
Result<SyncResult> pass_held_at(Devices& devices, SyncDevice& device, HoldAt at,
                                const std::function<void()>& meanwhile) {
  hold(devices.proxy(), at);
  Result<SyncResult> result = SyncResult{};
  std::thread pass([&] { result = device.sync(); });
  const bool held = devices.proxy().wait_until_held(30);
  if (held) meanwhile();
  devices.proxy().release();
  pass.join();
  EXPECT_TRUE(held) << "the pass never reached the request it was to wait at";
  return result;
}

// Whether some file of `device` holds `text`.
bool holds_text(const SyncDevice& device, const std::string& text) {
  for (const auto& [_, content] : device.files())
    if (content.find(text) != std::string::npos) return true;
  return false;
}

const std::string kNote = "notes/note.md";
const std::string kNoteText = "one\ntwo\nthree\nfour";

// The test setting of the minimum age of collected content, for as long as it lives.
class GcMinimumAge {
 public:
  explicit GcMinimumAge(int seconds) { setenv(kTestGcMinimumAgeVariable, std::to_string(seconds).c_str(), 1); }
  ~GcMinimumAge() { unsetenv(kTestGcMinimumAgeVariable); }
  GcMinimumAge(const GcMinimumAge&) = delete;
  GcMinimumAge& operator=(const GcMinimumAge&) = delete;
};

// Waits until the object `key` has been stored for at least `age` by the bucket's clock.
void wait_until_aged(const R2Store& store, const std::string& key, std::chrono::seconds age) {
  const auto give_up = std::chrono::steady_clock::now() + age + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    auto head = head_object_with_age(store, key);
    ASSERT_TRUE(head && head->has_value()) << key;
    if ((*head)->age && *(*head)->age >= age) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  FAIL() << key << " never grew " << age.count() << " s old";
}

// A content object no entry names, old enough to collect (a pass that died before its commit, an undone note),
// already holds the bytes of a note saved now. The pass that uploads the note finds it; a clean-up on another
// device runs between that pass's look and its commit. The pass must not name the old object as it stands: it
// stores it again, the clean-up spares it as new, and every device gets the note (the device that made it keeps it).
// On both servers: the object's age is read from what each answers to a HEAD.
class GarbageCollectionDuringAPass : public ::testing::TestWithParam<std::string> {};

TEST_P(GarbageCollectionDuringAPass, AnOldUnnamedContentThePassFindsIsStoredAgainAndNeverCollectedFromUnderIt) {
  constexpr int kMinimumAge = 8;
  const GcMinimumAge minimum_age(kMinimumAge);
  Devices devices(GetParam(), 3);
  SyncDevice& writer = devices[0];  // its requests go through the proxy
  SyncDevice& collector = devices[1];
  SyncDevice& fresh = devices[2];
  writer.write("notes/old.md", "an earlier note");
  devices.converge();

  const std::string text = "a note saved again after an hour";
  const std::string key = content_object_key(content_hash(text));
  auto sealed = encrypt_blob(devices.key(), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  ASSERT_TRUE(sealed);
  ASSERT_TRUE(put_object(devices.direct(), key, *sealed));
  wait_until_aged(devices.direct(), key, std::chrono::seconds(kMinimumAge));

  writer.write("notes/new.md", text);
  const SyncEngine engine{devices.direct(), collector.vault(), std::nullopt, devices.key()};
  Result<GcResult> collected = GcResult{};
  auto written = pass_held_at(devices, writer, HoldAt::FirstShardWrite,
                              [&] { collected = run_garbage_collection(engine); });
  ASSERT_TRUE(collected) << collected.error().display();
  EXPECT_EQ(collected->blobs_removed, 0u) << "the note's content was collected from under its pass";
  ASSERT_TRUE(written) << written.error().display();

  devices.converge();
  devices.expect_converged();
  EXPECT_EQ(fresh.read("notes/new.md"), text);
  EXPECT_EQ(collector.read("notes/new.md"), text);
  EXPECT_EQ(writer.read("notes/new.md"), text);
}

INSTANTIATE_TEST_SUITE_P(Servers, GarbageCollectionDuringAPass, ::testing::Values("moto", "radosgw"),
                         [](const auto& info) { return info.param; });

// An entry whose content object is gone from the bucket (removed here as a clean-up racing its pass could have).
// A device that cannot fetch it keeps what it has, tells the user which file, and the entry stays; the device
// that holds the bytes stores them again, and the file then reaches every device. No device takes the missing
// content for a deletion. On both servers: each answers a missing object in its own way.
class MissingContent : public ::testing::TestWithParam<std::string> {};

TEST_P(MissingContent, IsNeverTakenForADeletionAndTheDeviceWithTheBytesStoresItAgain) {
  struct Case {
    const char* what;
    std::function<void(SyncDevice& a, SyncDevice& b)> before;  // a has committed kNote's content that goes
    std::map<std::string, std::string> b_while_missing;         // b's files (of those named) while it is missing
    std::vector<std::string> texts;                             // in kNote on both devices at the end
  };
  const Case cases[] = {
      {"a device that never had the note", [](SyncDevice& a, SyncDevice&) { a.write(kNote, kNoteText); }, {},
       {kNoteText}},
      {"a device that changed the note too",
       [](SyncDevice& a, SyncDevice& b) {
         a.write(kNote, kNoteText);
         ASSERT_TRUE(a.sync());
         ASSERT_TRUE(b.sync());
         a.write(kNote, "one, from a\ntwo\nthree\nfour");
         b.write(kNote, "one\ntwo\nthree\nfour, from b");
       },
       {{kNote, "one\ntwo\nthree\nfour, from b"}},
       {"one, from a", "four, from b"}},
      {"a device that deleted the note",
       [](SyncDevice& a, SyncDevice& b) {
         a.write(kNote, kNoteText);
         ASSERT_TRUE(a.sync());
         ASSERT_TRUE(b.sync());
         a.write(kNote, "one, from a\ntwo\nthree\nfour");
         b.remove(kNote);
       },
       {},
       {"one, from a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Devices devices(GetParam(), 2);
    SyncDevice& a = devices[0];
    SyncDevice& b = devices[1];
    a.write("notes/other.md", "other");
    devices.converge();
    c.before(a, b);
    auto committed = a.sync();
    ASSERT_TRUE(committed) << committed.error().display();
    const std::string hash = content_hash(*a.read(kNote));
    ASSERT_TRUE(delete_object(devices.direct(), content_object_key(hash)));

    for (int pass = 0; pass < 2; ++pass) {
      auto held = b.sync();
      ASSERT_TRUE(held) << held.error().display();
      EXPECT_EQ(held->held, (std::vector<HeldPathRecord>{{kNote, "not found: " + content_object_key(hash) +
                                                                     " (path: " + kNote + ")"}}))
          << "pass " << pass;
      EXPECT_EQ(held->saved_during_pass, 0u);
      for (const auto& [path, text] : c.b_while_missing) EXPECT_EQ(b.read(path), text);
      if (c.b_while_missing.empty()) EXPECT_FALSE(b.read(kNote).has_value());
    }
    // The entry is still in the bucket, under a key that says its content is missing.
    auto remote = load_manifest(devices.direct(), devices.key());
    ASSERT_TRUE(remote && remote->has_value());
    std::vector<std::string> keys_at_note;
    for (const auto& [key, entry] : (*remote)->files)
      if (entry.path == kNote) keys_at_note.push_back(key);
    ASSERT_EQ(keys_at_note.size(), 1u);
    EXPECT_TRUE(keys_at_note[0].starts_with("unfetchable/")) << keys_at_note[0];
    // Its marker tells since when.
    const auto marker = [&] { return head_object(devices.direct(), "manifests/" + keys_at_note[0]); };
    ASSERT_TRUE(marker());
    EXPECT_TRUE(marker()->has_value()) << "no marker tells since when the content is missing";

    // The device that made the note keeps it and stores its content again; the marker goes.
    auto restored = a.sync();
    ASSERT_TRUE(restored) << restored.error().display();
    ASSERT_TRUE(marker());
    EXPECT_FALSE(marker()->has_value()) << "the marker outlived the missing content";
    EXPECT_EQ(restored->deleted_local, 0u);
    EXPECT_EQ(content_hash(*a.read(kNote)), hash);
    auto stored = head_object(devices.direct(), content_object_key(hash));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->has_value());

    devices.converge();
    devices.expect_converged();
    for (int d : {0, 1})
      for (const std::string& text : c.texts)
        EXPECT_NE(devices[d].read(kNote).value_or("").find(text), std::string::npos) << "device " << d << " lacks: " << text;
  }
}

// Content missing from the bucket that no device holds any more: the device that made the file is gone. Once the
// content has been missing for as long as any device that held it would have taken to store it again, it is lost.
// A device with a file at that path, its own copy kept meanwhile or one the user writes there, uploads it in the
// entry's place; one without says the content is lost (and nothing else). Then every device has the file, the
// entry's marker is gone and nothing is held.
TEST_P(MissingContent, LostForGoodIsToldAsSuchAndAFileHereTakesItsPlace) {
  constexpr int kLostAfter = 3;
  const GcMinimumAge minimum_age(kLostAfter);
  struct Case {
    const char* what;
    std::function<void(SyncDevice& gone, SyncDevice& b)> before;  // `gone` has committed kNote's content that goes
    std::optional<std::string> kept;                              // b's own copy while the content is missing
  };
  const Case cases[] = {
      {"a device that never had the note", [](SyncDevice& gone, SyncDevice&) { gone.write(kNote, kNoteText); },
       std::nullopt},
      {"a device that kept its own copy",
       [](SyncDevice& gone, SyncDevice& b) {
         gone.write(kNote, kNoteText);
         ASSERT_TRUE(gone.sync());
         ASSERT_TRUE(b.sync());
         gone.write(kNote, "one, from the gone device\ntwo\nthree\nfour");
         b.write(kNote, "one\ntwo\nthree\nfour, from b");
       },
       "one\ntwo\nthree\nfour, from b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Devices devices(GetParam(), 3);
    SyncDevice& gone = devices[0];
    SyncDevice& b = devices[1];
    SyncDevice& fresh = devices[2];
    gone.write("notes/other.md", "other");
    devices.converge();
    c.before(gone, b);
    auto committed = gone.sync();
    ASSERT_TRUE(committed) << committed.error().display();
    const std::string hash = content_hash(*gone.read(kNote));
    ASSERT_TRUE(delete_object(devices.direct(), content_object_key(hash)));
    const std::string missing = content_object_key(hash) + " (path: " + kNote + ")";

    auto held = b.sync();
    ASSERT_TRUE(held) << held.error().display();
    EXPECT_EQ(held->held, (std::vector<HeldPathRecord>{{kNote, "not found: " + missing}}));
    auto remote = load_manifest(devices.direct(), devices.key());
    ASSERT_TRUE(remote && remote->has_value());
    std::string flagged;
    for (const auto& [key, entry] : (*remote)->files)
      if (entry.path == kNote) flagged = key;
    ASSERT_TRUE(flagged.starts_with("unfetchable/")) << flagged;
    const std::string marker = "manifests/" + flagged;
    wait_until_aged(devices.direct(), marker, std::chrono::seconds(kLostAfter));

    std::string text;
    if (c.kept) {
      text = *c.kept;
    } else {
      auto lost = b.sync();
      ASSERT_TRUE(lost) << lost.error().display();
      EXPECT_EQ(lost->held, (std::vector<HeldPathRecord>{
                                {kNote, "not found: the content of this file is lost from the bucket: " + missing}}));
      EXPECT_FALSE(b.read(kNote).has_value());
      text = "written anew on b";
      b.write(kNote, text);
    }
    auto replaced = b.sync();
    ASSERT_TRUE(replaced) << replaced.error().display();
    EXPECT_TRUE(replaced->held.empty());
    EXPECT_EQ(b.read(kNote), text);
    remote = load_manifest(devices.direct(), devices.key());
    ASSERT_TRUE(remote && remote->has_value());
    std::vector<std::pair<std::string, std::string>> at_note;
    for (const auto& [key, entry] : (*remote)->files)
      if (entry.path == kNote) at_note.emplace_back(key, entry.content_hash);
    ASSERT_EQ(at_note.size(), 1u);
    EXPECT_FALSE(at_note[0].first.starts_with("unfetchable/")) << at_note[0].first;
    EXPECT_EQ(at_note[0].second, content_hash(text));
    auto marker_left = head_object(devices.direct(), marker);
    ASSERT_TRUE(marker_left);
    EXPECT_FALSE(marker_left->has_value()) << "the marker of the lost content outlived its entry";

    for (SyncDevice* device : {&fresh, &b}) {
      auto settled = device->sync();
      ASSERT_TRUE(settled) << settled.error().display();
      EXPECT_TRUE(settled->held.empty());
      EXPECT_EQ(device->read(kNote), text);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, MissingContent, ::testing::Values("moto", "radosgw"),
                         [](const auto& info) { return info.param; });

// A pass that makes a conflict copy of a private file is cut short inside its commit: the copy's shard is written,
// the original's is not, and nothing of the vault has changed. The next pass finishes the work, writing the copy
// as a download, and the copy is as private as its original, as it would have been.
TEST(CommitCutShortOnMoto, APrivateFilesConflictCopyKeepsItsModeWhenTheNextPassWritesIt) {
  Devices devices("moto", 2);
  SyncDevice& mine = devices[0];  // its requests go through the proxy
  SyncDevice& peer = devices[1];
  // The peer's id labels the copy. An original whose copy's shard has the higher number: the commit writes that
  // shard first, and where two shards list one entry, the higher-numbered one's stands.
  std::filesystem::create_directories(peer.vault() / ".velmora");
  std::ofstream(peer.vault() / ".velmora/device-id") << "peer-device";
  const auto none = [](const std::string&) { return false; };
  std::string original, copy;
  for (int i = 0; original.empty(); ++i) {
    const std::string candidate = "private/diary-" + std::to_string(i) + ".bin";
    const std::string its_copy = unique_conflict_copy_path(candidate, "peer-device", none);
    if (manifest_shard_index(its_copy) > manifest_shard_index(candidate)) {
      original = candidate;
      copy = its_copy;
    }
  }
  mine.write(original, "first");
  devices.converge();
  mine.write(original, "this device's");
  std::filesystem::permissions(mine.vault() / original, std::filesystem::perms(0600));
  peer.write(original, "the peer's");
  ASSERT_TRUE(peer.sync());

  devices.proxy().answer_next_put(manifest_shard_key(manifest_shard_index(original)), 500);
  EXPECT_FALSE(mine.sync()) << "the commit was to be cut short";
  EXPECT_FALSE(std::filesystem::exists(mine.vault() / copy));
  auto healed = mine.sync();
  ASSERT_TRUE(healed) << healed.error().display();
  EXPECT_EQ(mine.read(copy), "the peer's");
  EXPECT_EQ(mine.read(original), "this device's");
  const auto mode = [&](const std::string& path) {
    return static_cast<unsigned>(std::filesystem::status(mine.vault() / path).permissions());
  };
  EXPECT_EQ(mode(copy), 0600u);
  EXPECT_EQ(mode(original), 0600u);
  devices.converge();
  devices.expect_converged();
}

// A second pass on the same vault (a second instance of the program) while the first waits at its shard write with
// downloads in its spool: the second waits for the first to end, rather than take its spool files, and both end
// well.
TEST(TwoPassesOnOneVaultOnMoto, TheSecondWaitsForTheFirstAndNeitherBreaksTheOther) {
  Devices devices("moto", 2);
  SyncDevice& a = devices[0];  // its requests go through the proxy
  SyncDevice& b = devices[1];
  a.write("notes/a.md", "a's note");
  devices.converge();
  for (int i = 0; i < 3; ++i) b.write("notes/from-b-" + std::to_string(i) + ".md", "b's note " + std::to_string(i));
  ASSERT_TRUE(b.sync());
  a.write("notes/a-new.md", "a's new note");

  // The second instance: the same vault, its own store.
  const SyncDevice second(a.vault(), [&] { return devices.direct(); }, devices.key());
  devices.proxy().hold_next_shard_put();
  Result<SyncResult> first_result = SyncResult{}, second_result = SyncResult{};
  std::atomic<bool> first_done{false}, second_done_first{false};
  std::thread first([&] {
    first_result = a.sync();
    first_done = true;
  });
  ASSERT_TRUE(devices.proxy().wait_until_held(30));
  std::thread other([&] {
    second_result = second.sync();
    second_done_first = !first_done;
  });
  // Time for the second pass to do what it would; it must not get anywhere while the first holds the vault.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  devices.proxy().release();
  first.join();
  other.join();
  ASSERT_TRUE(first_result) << first_result.error().display();
  ASSERT_TRUE(second_result) << second_result.error().display();
  EXPECT_FALSE(second_done_first) << "the second pass ended while the first still held the vault";
  EXPECT_EQ(first_result->downloaded, 3u);

  devices.converge();
  devices.expect_converged();
  EXPECT_EQ(b.read("notes/a-new.md"), "a's new note");
  EXPECT_EQ(a.read("notes/from-b-2.md"), "b's note 2");
}

// The user saves on the first device while its pass runs, after the pass's scan. The pass must not write over or
// remove what was saved: the next pass merges it with the other device's change, or keeps both.
TEST(SavesDuringAPassOnMoto, ASaveAfterTheScanIsNeverReplacedAndReachesBothDevices) {
  struct Case {
    const char* what;
    std::function<void(SyncDevice& a, SyncDevice& b)> before;  // edits made before the first device's pass
    std::function<void(SyncDevice& a)> during;                 // the user's save while the pass waits
    std::vector<std::string> texts;                            // on both devices at the end
  };
  const auto b_edits = [](SyncDevice&, SyncDevice& b) {
    b.write(kNote, "one\ntwo, from b\nthree\nfour");
    ASSERT_TRUE(b.sync());
  };
  const Case cases[] = {
      {"an edit of a note the pass merges",
       [](SyncDevice& a, SyncDevice& b) {
         a.write(kNote, "one, from a\ntwo\nthree\nfour");
         b.write(kNote, "one\ntwo\nthree\nfour, from b");
         ASSERT_TRUE(b.sync());
       },
       [](SyncDevice& a) { a.write(kNote, "one, from a\ntwo\nthree, saved during the pass\nfour"); },
       {"one, from a", "four, from b", "saved during the pass"}},
      {"an edit of a note whose merge clashes",
       [](SyncDevice& a, SyncDevice& b) {
         a.write(kNote, "one\ntwo, from a\nthree\nfour");
         b.write(kNote, "one\ntwo, from b\nthree\nfour");
         ASSERT_TRUE(b.sync());
       },
       [](SyncDevice& a) { a.write(kNote, "one\ntwo, from a\nthree\nfour, saved during the pass"); },
       {"two, from a", "two, from b", "saved during the pass"}},
      {"an edit of a note the pass downloads", b_edits,
       [](SyncDevice& a) { a.write(kNote, "one\ntwo\nthree\nfour, saved during the pass"); },
       {"two, from b", "saved during the pass"}},
      // As a tool that keeps times writes it (cp -p), or a file system with coarse times shows it.
      {"a same-size edit that keeps the modification time, of a note the pass downloads", b_edits,
       [](SyncDevice& a) {
         const auto note = a.vault() / kNote;
         const auto scanned_time = std::filesystem::last_write_time(note);
         std::ofstream(note) << "one\ntwo\nthree\nFOUR";
         std::filesystem::last_write_time(note, scanned_time);
       },
       {"two, from b", "FOUR"}},
      {"a note created where the pass downloads one",
       [](SyncDevice&, SyncDevice& b) {
         b.write("notes/new.md", "b's new note");
         ASSERT_TRUE(b.sync());
       },
       [](SyncDevice& a) { a.write("notes/new.md", "a's new note, saved during the pass"); },
       {"b's new note", "a's new note, saved during the pass"}},
      {"an edit of a note the pass deletes",
       [](SyncDevice&, SyncDevice& b) {
         b.remove(kNote);
         ASSERT_TRUE(b.sync());
       },
       [](SyncDevice& a) { a.write(kNote, "one\ntwo\nthree, saved during the pass\nfour"); },
       {"saved during the pass"}},
      {"a note deleted that the pass replaces", b_edits, [](SyncDevice& a) { a.remove(kNote); }, {"two, from b"}},
      {"a note renamed away that the pass replaces", b_edits,
       [](SyncDevice& a) { std::filesystem::rename(a.vault() / kNote, a.vault() / "notes/moved.md"); },
       {"two, from b", kNoteText}},
  };
  for (const HoldAt at : {HoldAt::FirstShardRead, HoldAt::FirstShardWrite}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << (at == HoldAt::FirstShardRead ? ", saved after the scan"
                                                                                   : ", saved before the commit"));
      Devices devices("moto", 2);
      SyncDevice& a = devices[0];
      SyncDevice& b = devices[1];
      a.write(kNote, kNoteText);
      devices.converge();
      c.before(a, b);
      // Something of its own to commit, so that the pass writes a shard whatever it does with the note.
      a.write("notes/only-a.md", "a's own note");

      auto held = pass_held_at(devices, a, at, [&] { c.during(a); });
      ASSERT_TRUE(held) << held.error().display();
      EXPECT_EQ(held->saved_during_pass, 1u);

      devices.converge();
      devices.expect_converged();
      for (int d : {0, 1})
        for (const std::string& text : c.texts)
          EXPECT_TRUE(holds_text(devices[d], text)) << "device " << d << " lacks: " << text;
      // A merge is never merged into again: no clash block stands inside another.
      for (const auto& [path, text] : a.files()) EXPECT_LE(clash_blocks(text), 1u) << path << ":\n" << text;
      EXPECT_EQ(b.read("notes/only-a.md"), "a's own note");
    }
  }
}

// A merge stores the local text it read, as the base the next pass needs should the merge be left unwritten; once
// the merge is written that text is of no further use, and the pass removes it again.
TEST(SavesDuringAPassOnMoto, TheTextAMergeReadStaysInTheBucketOnlyWhileItsMergeWaits) {
  const std::string local = "one, from a\ntwo\nthree\nfour";
  const std::string key = "content/" + content_hash(local);
  for (const bool saved_meanwhile : {false, true}) {
    SCOPED_TRACE(saved_meanwhile ? "saved again before the commit" : "left alone");
    Devices devices("moto", 2);
    SyncDevice& a = devices[0];
    SyncDevice& b = devices[1];
    a.write(kNote, kNoteText);
    devices.converge();
    a.write(kNote, local);
    b.write(kNote, "one\ntwo\nthree\nfour, from b");
    ASSERT_TRUE(b.sync());

    auto merged = pass_held_at(devices, a, HoldAt::FirstShardWrite, [&] {
      if (saved_meanwhile) a.write(kNote, local + ", saved during the pass");
    });
    ASSERT_TRUE(merged) << merged.error().display();
    auto stored = head_object(devices.direct(), key);
    ASSERT_TRUE(stored) << stored.error().display();
    EXPECT_EQ(stored->has_value(), saved_meanwhile);
  }
}

// A file that goes away between the scan and the moment the pass reads it (to upload it, or to settle its
// conflict) is held for that pass, with one line on standard error; the pass goes on, and the next one finds what
// became of the file.
TEST(SavesDuringAPassOnMoto, AFileGoneBeforeItIsReadIsHeldAndThePassGoesOn) {
  struct Case {
    const char* what;
    std::function<void(SyncDevice& a, SyncDevice& b)> before;
    std::function<void(SyncDevice& a)> during;
    std::string gone_path;
    std::map<std::string, std::string> expected;  // files at the end (of those named here), on both devices
  };
  namespace fs = std::filesystem;
  const Case cases[] = {
      {"a new note renamed before its upload", [](SyncDevice& a, SyncDevice&) { a.write("notes/x.md", "x text"); },
       [](SyncDevice& a) { fs::rename(a.vault() / "notes/x.md", a.vault() / "notes/y.md"); }, "notes/x.md",
       {{"notes/y.md", "x text"}}},
      {"a new note deleted before its upload", [](SyncDevice& a, SyncDevice&) { a.write("notes/x.md", "x text"); },
       [](SyncDevice& a) { a.remove("notes/x.md"); }, "notes/x.md", {}},
      {"a note changed on both sides, renamed before its merge",
       [](SyncDevice& a, SyncDevice& b) {
         a.write(kNote, "one, from a\ntwo\nthree\nfour");
         b.write(kNote, "one\ntwo\nthree\nfour, from b");
         ASSERT_TRUE(b.sync());
       },
       [](SyncDevice& a) { fs::rename(a.vault() / kNote, a.vault() / "notes/moved.md"); }, kNote,
       {{kNote, "one\ntwo\nthree\nfour, from b"}, {"notes/moved.md", "one, from a\ntwo\nthree\nfour"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Devices devices("moto", 2);
    SyncDevice& a = devices[0];
    SyncDevice& b = devices[1];
    a.write(kNote, kNoteText);
    devices.converge();
    c.before(a, b);

    testing::StderrWatch stderr_lines;
    auto held = pass_held_at(devices, a, HoldAt::FirstShardRead, [&] { c.during(a); });
    const std::string written = stderr_lines.take();
    ASSERT_TRUE(held) << held.error().display();
    EXPECT_NE(written.find("[sync] keeping the last synced state of a file that went away during the pass: " +
                           c.gone_path + "\n"),
              std::string::npos)
        << written;

    devices.converge();
    devices.expect_converged();
    for (int d : {0, 1}) {
      const auto files = devices[d].files();
      EXPECT_FALSE(files.contains(c.gone_path) && !c.expected.contains(c.gone_path)) << "device " << d;
      for (const auto& [path, text] : c.expected)
        EXPECT_EQ(devices[d].read(path), text) << "device " << d << ": " << path;
    }
  }
}

// Sets the modification time of `path` to the whole second `second` (since the epoch), as a tool that keeps times
// (cp -p) or a file system with coarse times leaves it.
void set_modification_second(const std::filesystem::path& path, std::int64_t second) {
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(second), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << std::strerror(errno);
}

// A save between the scan and the upload that keeps the file's size and modification second: the upload finds
// the bytes are not those the scan hashed and leaves the file to the next pass, which must hash it again rather
// than take the hash its cache keeps for that size and second, so that the save reaches the other device.
class SaveBeforeTheUpload : public ::testing::TestWithParam<std::string> {};

TEST_P(SaveBeforeTheUpload, ThatKeepsSizeAndSecondIsHashedAgainAndReachesTheOtherDevice) {
  const std::string scanned = "one\ntwo\nthree\nfive";
  const std::string saved = "one\ntwo\nthree\nFIVE";
  for (const bool synced_before : {false, true}) {
    SCOPED_TRACE(synced_before ? "an edited note" : "a new note");
    Devices devices(GetParam(), 2);
    SyncDevice& a = devices[0];
    SyncDevice& b = devices[1];
    if (synced_before) {
      a.write(kNote, kNoteText);
      devices.converge();
    }
    a.write(kNote, scanned);
    // A second well before the scan's, so that the scan keeps the hash it takes in the saved cache.
    const std::int64_t second =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() -
        60;
    set_modification_second(a.vault() / kNote, second);

    auto pass = pass_held_at(devices, a, HoldAt::FirstShardRead, [&] {
      std::ofstream(a.vault() / kNote, std::ios::binary | std::ios::trunc) << saved;
      set_modification_second(a.vault() / kNote, second);
    });
    ASSERT_TRUE(pass) << pass.error().display();

    devices.converge();
    devices.expect_converged();
    EXPECT_EQ(a.read(kNote), saved);
    EXPECT_EQ(b.read(kNote), saved);
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, SaveBeforeTheUpload, ::testing::Values("moto", "radosgw"),
                         [](const auto& info) { return info.param; });

// The plaintext of every content object in the bucket.
std::vector<std::string> stored_plaintexts(const Devices& devices) {
  const R2Store store = devices.direct();
  auto listed = list_objects(store);
  EXPECT_TRUE(listed) << listed.error().display();
  std::vector<std::string> texts;
  if (!listed) return texts;
  for (const ListedObject& object : *listed) {
    if (!object.key.starts_with("content/")) continue;
    auto sealed = get_object(store, object.key);
    EXPECT_TRUE(sealed) << sealed.error().display();
    if (!sealed) continue;
    auto plain = decrypt_blob(devices.key(), *sealed);
    EXPECT_TRUE(plain) << plain.error().display();
    if (plain) texts.emplace_back(plain->begin(), plain->end());
  }
  return texts;
}

const std::string kOutsideText = "from outside the vault, never to be uploaded";

// Whether some content object in the bucket holds bytes from outside the vault.
bool bucket_holds_outside_bytes(const Devices& devices) {
  const auto texts = stored_plaintexts(devices);
  return std::any_of(texts.begin(), texts.end(),
                     [](const std::string& text) { return text.find(kOutsideText) != std::string::npos; });
}

// Exchanges the two vault names `a` and `b` (renameat2 RENAME_EXCHANGE): one is a folder or file of the vault, the
// other a symbolic link to a folder or file outside it.
void exchange(const std::filesystem::path& vault, const std::string& a, const std::string& b) {
  ASSERT_EQ(::renameat2(AT_FDCWD, (vault / a).c_str(), AT_FDCWD, (vault / b).c_str(), RENAME_EXCHANGE), 0)
      << std::strerror(errno);
}

// A folder of the vault, and a file in it, swapped again and again with a symbolic link to a folder or file outside
// the vault while passes run (the swap a local program can make between a check and an open): whatever each pass
// happens to meet, nothing from outside the vault is ever read, so the bucket never holds its bytes. Every pass
// ends well.
TEST(LinksSwappedInDuringPassesOnMoto, NothingFromOutsideTheVaultIsEverUploaded) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    std::string real, link;  // the vault names exchanged; `link` leads to the same name outside
    bool folder;
  } cases[] = {
      {"a folder swapped with a link to a folder outside", "notes", "swapped", true},
      {"a file swapped with a link to a file outside", "notes/n-0.md", "notes/swapped.md", false},
  };
  constexpr int kNotes = 200, kPasses = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Devices devices("moto", 1);
    SyncDevice& a = devices[0];
    testing::TempVault outside;
    for (int i = 0; i < kNotes; ++i) {
      const std::string name = "n-" + std::to_string(i) + ".md";
      a.write("notes/" + name, "inside note " + std::to_string(i));
      outside.write("folder/" + name, kOutsideText + " " + std::to_string(i) + " (longer than the note inside)");
    }
    if (c.folder) {
      fs::create_directory_symlink(outside.path("folder"), a.vault() / c.link);
    } else {
      fs::create_symlink(outside.path("folder/n-0.md"), a.vault() / c.link);
    }
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
      while (!stop) {
        if (::renameat2(AT_FDCWD, (a.vault() / c.real).c_str(), AT_FDCWD, (a.vault() / c.link).c_str(),
                        RENAME_EXCHANGE) == 0)
          ++swaps;
      }
    });
    for (int pass = 0; pass < kPasses; ++pass) {
      auto result = a.sync();
      EXPECT_TRUE(result) << "pass " << pass << ": " << result.error().display();
    }
    stop = true;
    swapper.join();
    std::cout << "[  RACE    ] " << c.what << ": " << swaps << " swaps over " << kPasses << " passes" << std::endl;
    EXPECT_FALSE(bucket_holds_outside_bytes(devices));
  }
}

// The same swap at the one moment no scan can see: after the scan found a folder of the vault, before the pass reads
// its files again (to upload a new note, to merge one changed on both sides). The pass reads nothing through the
// link: the note is held for that pass, and once the folder is back the next passes bring everything across.
TEST(LinksSwappedInDuringPassesOnMoto, AFolderSwappedForALinkAfterTheScanIsNeverReadThrough) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(SyncDevice& a, SyncDevice& b)> before;
    std::map<std::string, std::string> expected;  // on both devices once the folder is back
  };
  const Case cases[] = {
      {"a new note to upload", [](SyncDevice& a, SyncDevice&) { a.write("notes/new.md", "a new note"); },
       {{"notes/new.md", "a new note"}}},
      {"a note changed on both sides to merge",
       [](SyncDevice& a, SyncDevice& b) {
         a.write(kNote, "one, from a\ntwo\nthree\nfour");
         b.write(kNote, "one\ntwo\nthree\nfour, from b");
         ASSERT_TRUE(b.sync());
       },
       {{kNote, "one, from a\ntwo\nthree\nfour, from b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Devices devices("moto", 2);
    SyncDevice& a = devices[0];
    SyncDevice& b = devices[1];
    a.write(kNote, kNoteText);
    devices.converge();
    c.before(a, b);
    testing::TempVault outside;
    outside.write("folder/note.md", kOutsideText);
    outside.write("folder/new.md", kOutsideText);
    fs::create_directory_symlink(outside.path("folder"), a.vault() / "swapped");

    auto held = pass_held_at(devices, a, HoldAt::FirstShardRead, [&] { exchange(a.vault(), "notes", "swapped"); });
    ASSERT_TRUE(held) << held.error().display();
    exchange(a.vault(), "notes", "swapped");
    EXPECT_FALSE(bucket_holds_outside_bytes(devices));

    fs::remove(a.vault() / "swapped");
    devices.converge();
    EXPECT_FALSE(bucket_holds_outside_bytes(devices));
    for (int d : {0, 1})
      for (const auto& [path, text] : c.expected) EXPECT_EQ(devices[d].read(path), text) << "device " << d;
  }
}

// A file the pass settles a conflict of (a note it merges, a file it keeps both versions of) is replaced after the
// scan by a second name of this device's key file (a hard link moved over it): the pass reads nothing of the key.
// The path is held for that pass, and nothing of the key reaches the bucket or the other device.
TEST(LinksSwappedInDuringPassesOnMoto, AFileReplacedAfterTheScanByAHardLinkToTheKeyIsNeverRead) {
  namespace fs = std::filesystem;
  const std::string kKeyText = "the wrapped vault key, never to be uploaded";
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"a note changed on both sides to merge", kNote},
      {"a file changed on both sides to keep both of", "files/picture.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Devices devices("moto", 2);
    SyncDevice& a = devices[0];
    SyncDevice& b = devices[1];
    a.write(c.path, kNoteText);
    devices.converge();
    a.write(c.path, "one, from a\ntwo\nthree\nfour");
    b.write(c.path, "one\ntwo\nthree\nfour, from b");
    ASSERT_TRUE(b.sync());
    a.write(".velmora/sync.key", kKeyText);

    auto held = pass_held_at(devices, a, HoldAt::FirstShardRead, [&] {
      const fs::path second_name = a.vault() / "files/.key-link";
      fs::create_directories(second_name.parent_path());
      fs::create_hard_link(a.vault() / ".velmora/sync.key", second_name);
      fs::rename(second_name, a.vault() / c.path);
    });
    ASSERT_TRUE(held) << held.error().display();
    for (const std::string& text : stored_plaintexts(devices))
      EXPECT_EQ(text.find(kKeyText), std::string::npos) << "the key reached the bucket";
    ASSERT_TRUE(b.sync());
    EXPECT_FALSE(holds_text(b, kKeyText));
  }
}

// The vault's `.velmora` folder is swapped for a link to a folder outside the vault while a pass runs (after the
// lock and the scan): the pass writes none of its state files through the link, so the folder outside stays as it
// was. Once the folder is back, the next passes converge.
TEST(LinksSwappedInDuringPassesOnMoto, AVelmoraSwappedForALinkDuringAPassIsNeverWrittenThrough) {
  namespace fs = std::filesystem;
  Devices devices("moto", 2);
  SyncDevice& a = devices[0];
  a.write(kNote, kNoteText);
  devices.converge();
  a.write("notes/new.md", "a new note");
  testing::TempVault outside;
  outside.write("folder/keep.txt", "someone else's file");

  auto held = pass_held_at(devices, a, HoldAt::FirstShardRead, [&] {
    fs::rename(a.vault() / ".velmora", a.vault() / "moved-away");
    fs::create_directory_symlink(outside.path("folder"), a.vault() / ".velmora");
  });
  std::set<std::string> outside_files;
  for (const auto& item : fs::recursive_directory_iterator(outside.path("folder")))
    outside_files.insert(item.path().filename().string());
  EXPECT_EQ(outside_files, (std::set<std::string>{"keep.txt"}))
      << (held ? std::string("the pass ended well") : held.error().display());

  fs::remove(a.vault() / ".velmora");
  fs::rename(a.vault() / "moved-away", a.vault() / ".velmora");
  devices.converge();
  EXPECT_EQ(devices[1].read("notes/new.md"), "a new note");
}

// The connection that carries a shard's compare-and-swap write closes before any answer: the write is not sent
// again on another connection (a copy could be answered as a lost race although the first was written); the pass
// ends with a connection failure the interface recognises, changes no vault file, and the next pass converges.
TEST(SavesDuringAPassOnMoto, AConnectionClosedDuringTheShardWriteEndsThePassAsAConnectionFailure) {
  Devices devices("moto", 2);
  SyncDevice& b = devices[1];
  testing::ConnectionCuttingProxy cutter(devices.server().endpoint);
  SyncDevice a(devices.root() / "cut", [&] { return store_via(cutter.endpoint(), devices.server(), devices.bucket()); },
               devices.key());
  a.write(kNote, kNoteText);
  ASSERT_TRUE(a.sync());
  ASSERT_TRUE(b.sync());
  b.write(kNote, "one\ntwo\nthree\nfour, from b");
  ASSERT_TRUE(b.sync());
  a.write("notes/only-a.md", "a's own note");
  const auto before = a.files();

  const auto is_shard_write = [](const testing::ProxiedRequest& request) {
    return request.method == "PUT" && request.target.find("/manifests/") != std::string::npos &&
           (request.has_header("If-Match") || request.has_header("If-None-Match"));
  };
  const std::size_t earlier = cutter.received().size();
  cutter.cut_next(is_shard_write);
  auto cut = a.sync();
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().display(), "store: connection closed before the store answered; not sent again");
  EXPECT_EQ(a.files(), before);
  const auto received = cutter.received();
  EXPECT_EQ(std::count_if(received.begin() + static_cast<std::ptrdiff_t>(earlier), received.end(), is_shard_write), 1);

  ASSERT_TRUE(a.sync());
  ASSERT_TRUE(b.sync());
  EXPECT_EQ(a.files(), b.files());
  EXPECT_EQ(a.read(kNote), "one\ntwo\nthree\nfour, from b");
  EXPECT_EQ(b.read("notes/only-a.md"), "a's own note");
}

// Edits on both devices that touch every kind of step of a pass.
void prepare_fault_scenario(Devices& devices) {
  SyncDevice& a = devices[0];
  SyncDevice& b = devices[1];
  a.write("notes/edited.md", kBase);
  a.write("notes/deleted.md", "to be deleted by a");
  a.write("files/picture.bin", "picture v1");
  a.write("notes/renamed.md", "to be renamed by a");
  devices.converge();
  a.write("notes/edited.md", "---\ntitle: Race\n---\nline one, from a\nline two\nline three\nline four");
  b.write("notes/edited.md", "---\ntitle: Race\n---\nline one\nline two\nline three\nline four, from b");
  a.remove("notes/deleted.md");
  a.write("files/picture.bin", "picture by a");
  b.write("files/picture.bin", "picture by b");
  a.rename("notes/renamed.md", "notes/moved.md");
  a.write("notes/new-on-a.md", "new on a");
  b.write("notes/new-on-b.md", "new on b");
  auto b_done = b.sync();
  ASSERT_TRUE(b_done) << b_done.error().display();
}

// The converged files with conflict copy names reduced to their folder and content (names hold a device id).
std::multiset<std::string> comparable(const std::map<std::string, std::string>& files) {
  std::multiset<std::string> items;
  for (const auto& [path, content] : files)
    items.insert(testing::is_conflict_copy(path) ? "copy in " + path.substr(0, path.find('/')) + ": " + content
                                                 : path + ": " + content);
  return items;
}

TEST(SyncFaultsOnMoto, FailureFromEveryRequestOfAPassLosesNothing) {
  Devices prepared("moto", 2);
  prepare_fault_scenario(prepared);

  std::multiset<std::string> expected;
  int requests_of_clean_pass = 0;
  {
    Devices clean("moto", 2);
    clean.copy_from(prepared);
    clean.proxy().reset_count();
    auto result = clean[0].sync();
    ASSERT_TRUE(result) << result.error().display();
    requests_of_clean_pass = clean.proxy().requests();
    ASSERT_TRUE(clean[1].sync());
    expected = comparable(clean[0].files());
    EXPECT_EQ(comparable(clean[1].files()), expected);
  }
  ASSERT_GT(requests_of_clean_pass, 10);

  // Each k replays the prepared state in a bucket and folders of its own; four run at a time.
  auto replay = [&](int k) {
    SCOPED_TRACE(::testing::Message() << "failing from request " << k << " of " << requests_of_clean_pass);
    Devices devices("moto", 2);
    devices.copy_from(prepared);
    const auto before = devices[0].files();
    auto etags_before = head_manifest_shards(devices.direct());
    ASSERT_TRUE(etags_before);

    devices.proxy().reset_count();
    devices.proxy().fail_from(k);
    (void)devices[0].sync();
    devices.proxy().fail_from(0);
    auto etags_after = head_manifest_shards(devices.direct());
    ASSERT_TRUE(etags_after);
    if (*etags_after == *etags_before) {
      EXPECT_EQ(devices[0].files(), before) << "the vault changed although no shard was written";
    }

    // Healed: two passes on the failed device with one of the other between them converge to the same files as
    // without the fault, with no spurious conflict copy.
    for (int i : {0, 1, 0, 1}) {
      auto healed = devices[i].sync();
      ASSERT_TRUE(healed) << healed.error().display();
    }
    EXPECT_EQ(comparable(devices[0].files()), expected);
    EXPECT_EQ(devices[1].files(), devices[0].files());
  };
  std::atomic<int> next_k{1};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      for (int k = next_k++; k <= requests_of_clean_pass; k = next_k++) replay(k);
    });
  for (auto& worker : workers) worker.join();
}

// A seeded random model: devices create, edit, delete and rename files and sync in random order, some passes
// failing part way; after quiet passes every device holds the same files, and every content that no user
// replaced or deleted is still in the vault.
TEST(SyncRandomModelOnMoto, RandomEditsSyncsAndFailuresConvergeWithoutLoss) {
  const char* seed_text = std::getenv("VELMORA_SYNC_MODEL_SEED");
  const unsigned first_seed = seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 20261216u;
  const std::vector<std::string> pool = {"a.txt", "b.txt", "notes/c.txt", "notes/d.txt", "notes/deep/e.txt",
                                         "files/f.bin"};
  auto run = [&](unsigned seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " (set VELMORA_SYNC_MODEL_SEED to replay)");
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Devices devices("moto", 2 + static_cast<int>(seed % 2));
    std::set<std::string> live;
    int serial = 0;

    for (int step = 0; step < 40; ++step) {
      SyncDevice& device = devices[pick(devices.size())];
      const std::string path = pool[pick(static_cast<int>(pool.size()))];
      const auto current = device.read(path);
      switch (pick(6)) {
        case 0:
        case 1: {  // create or edit
          const std::string content = "content " + std::to_string(seed) + "." + std::to_string(++serial);
          if (current) live.erase(*current);
          device.write(path, content);
          live.insert(content);
          break;
        }
        case 2:  // delete
          if (current) {
            live.erase(*current);
            device.remove(path);
          }
          break;
        case 3: {  // rename onto a free name
          const std::string to = pool[pick(static_cast<int>(pool.size()))];
          if (current && !device.read(to)) device.rename(path, to);
          break;
        }
        default: {  // a pass, sometimes failing part way (only the first device goes through the proxy)
          const bool fail = &device == &devices[0] && pick(3) == 0;
          if (fail) {
            devices.proxy().reset_count();
            devices.proxy().fail_from(1 + pick(30));
          }
          auto result = device.sync();
          devices.proxy().fail_from(0);
          if (!fail) {
            ASSERT_TRUE(result) << result.error().display();
          }
        }
      }
    }
    devices.converge();
    devices.expect_converged();
    std::set<std::string> present;
    for (const auto& [_, content] : devices[0].files()) present.insert(content);
    for (const std::string& content : live) EXPECT_TRUE(present.contains(content)) << "lost: " << content;
  };
  // Four seeds, run side by side (each on its own bucket and folders).
  std::vector<std::thread> runs;
  for (unsigned seed = first_seed; seed < first_seed + 4; ++seed) runs.emplace_back(run, seed);
  for (auto& thread : runs) thread.join();
}

}  // namespace
}  // namespace vault_sync
