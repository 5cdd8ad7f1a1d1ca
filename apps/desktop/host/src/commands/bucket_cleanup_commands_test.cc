// gc_blobs and reset_sync_cloud as the interface calls them: their refusals, the sync lock, and their answers over
// a small in-memory bucket.

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "app/close_listener.h"
#include "commands/sync_commands.h"
#include "commands/sync_key_commands.h"
#include "platform/fake/fake_app.h"
#include "records/sync_config.h"
#include "store/r2_store.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Must equal the bucket name in kConfig: key_of strips this name from request paths, and a
// different one would leave whole paths as keys.
constexpr const char* kBucket = "velmora-test";

// Keeps objects in memory under their path-style key; answers listings in one page, reads, writes and deletions.
class MemoryBucketServer {
 public:
  // The handlers run on the server's own threads while the test thread reads and changes the same
  // members, so each handler takes the mutex first.
  MemoryBucketServer() {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      // Listings and object reads are both GET requests; the list-type parameter is what tells
      // them apart.
      if (request.has_param("list-type")) {
        ++pages_listed_;
        // Every object is listed as stored long ago, old enough for garbage collection.
        const std::string stored = "<LastModified>2025-01-02T03:04:05.000Z</LastModified>";
        // The counter was raised just above, so the tokens run t1, t2, t3 and do not repeat during
        // the server's life. The same objects are listed again on each such page.
        std::string page = endless_ ? "<ListBucketResult><IsTruncated>true</IsTruncated><NextContinuationToken>t" +
                                          std::to_string(pages_listed_) + "</NextContinuationToken>"
                                    : "<ListBucketResult><IsTruncated>false</IsTruncated>";
        for (const auto& [key, body] : objects_)
          page += "<Contents><Key>" + key + "</Key>" + stored + "<Size>" + std::to_string(body.size()) +
                  "</Size></Contents>";
        // Phantoms are listed with 9 bytes but are not put into objects_, so reading or deleting
        // one answers 404.
        for (const auto& key : phantoms_)
          page += "<Contents><Key>" + key + "</Key>" + stored + "<Size>9</Size></Contents>";
        response.set_content(page + "</ListBucketResult>", "application/xml");
        return;
      }
      const auto found = objects_.find(key_of(request));
      if (found == objects_.end()) {
        response.status = 404;
        return;
      }
      response.set_content(found->second, "application/octet-stream");
      response.set_header("ETag", "\"e\"");
    });
    server_.Put(".*", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      objects_[key_of(request)] = request.body;
      response.set_header("ETag", "\"e\"");
      response.status = 200;
    });
    server_.Delete(".*", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      if (key_of(request) == refused_) {
        response.status = 403;
        return;
      }
      // erase returns how many entries it removed: 1 gives 204, and 0, as for a phantom, gives
      // 404.
      response.status = objects_.erase(key_of(request)) ? 204 : 404;
    });
    // Binding happens before the thread starts, so port_ is set once, before any handler can run,
    // and endpoint() can read it without the mutex.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~MemoryBucketServer() {
    // stop must come before join: listen_after_bind returns only once the server stops, so joining
    // first would wait forever.
    server_.stop();
    thread_.join();
  }
  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void put(const std::string& key, const std::string& body) {
    std::lock_guard lock(mutex_);
    objects_[key] = body;
  }
  // Listed, but already gone when deleted: as if another device removed it between the listing and the DELETE.
  void list_phantom(const std::string& key) {
    std::lock_guard lock(mutex_);
    phantoms_.push_back(key);
  }
  // Every listing page says more follows, under a continuation token never handed out before.
  void list_endlessly() {
    std::lock_guard lock(mutex_);
    endless_ = true;
  }
  int pages_listed() {
    std::lock_guard lock(mutex_);
    return pages_listed_;
  }
  // Deletions of `key` are refused with 403.
  void refuse_deletion_of(const std::string& key) {
    std::lock_guard lock(mutex_);
    refused_ = key;
  }
  // Returns a copy taken under the mutex, so a test can inspect it while the server goes on
  // answering.
  std::map<std::string, std::string> objects() {
    std::lock_guard lock(mutex_);
    return objects_;
  }

 private:
  // Turns "/velmora-test/content/a" into "content/a"; a path outside the bucket is kept whole,
  // with its leading slash.
  static std::string key_of(const httplib::Request& request) {
    const std::string prefix = std::string("/") + kBucket + "/";
    return request.path.starts_with(prefix) ? request.path.substr(prefix.size()) : request.path;
  }

  httplib::Server server_;
  // Guards the objects, phantoms, refused key, endless flag and page counter below; thread_ and
  // port_ are set in the constructor and need no lock.
  std::mutex mutex_;
  std::map<std::string, std::string> objects_;
  std::vector<std::string> phantoms_;
  std::string refused_;
  bool endless_ = false;
  int pages_listed_ = 0;
  std::thread thread_;
  int port_ = 0;
};

using CleanupCommand = CommandResult (*)(const CommandContext&, const std::string&);

class BucketCleanupCommands : public ::testing::Test {
 protected:
  BucketCleanupCommands() {
    // The process id and test name keep tests that run at the same time in separate processes out
    // of each other's vault.
    vault_ = fs::temp_directory_path() / ("velmora-cleanup-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended early may have left a folder under the same name, and its state files would
    // change what the commands do.
    fs::remove_all(vault_);
    fs::create_directories(vault_ / ".velmora");
  }
  ~BucketCleanupCommands() override {
    // The environment belongs to the whole process, so a value left behind would point the next
    // test at a server that is gone.
    unsetenv(vault_sync::kTestEndpointVariable);
    fs::remove_all(vault_);
  }

  // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
  // text is on file before the command reads it. The stream creates no folders, which is why the
  // constructor makes .velmora.
  void write(const std::string& relative, const std::string& text) { std::ofstream(vault_ / relative) << text; }
  void write_config(const std::string& text) { write(".velmora/sync-config.json", text); }
  // Puts a fixed key into the managed state, which gets a command past its "Unlock sync first."
  // refusal.
  void unlock() {
    MasterKey key;
    key.data()[0] = 7;
    app_.handle.state<SyncKeyState>().set_master_key(key);
  }
  CommandResult run(CleanupCommand command, const char* name) {
    // No test here cancels cancel_; the stops in the last test have to reach the running command
    // by other ways.
    const CommandContext context{app_.handle, "main", name, &cancel_};
    return command(context, vault_.string());
  }
  // Runs the command while another holder keeps the sync lock, checks that it waits, then lets it finish.
  CommandResult run_after_lock_is_released(CleanupCommand command, const char* name) {
    // Declared outside the block on purpose. A future from std::async waits in its destructor, so
    // inside the block it would be destroyed before `held` and wait for a command that itself
    // waits for the lock.
    std::future<CommandResult> answer;
    {
      auto held = app_.handle.state<SyncKeyState>().sync_lock.try_acquire();
      EXPECT_TRUE(held.has_value());
      answer = std::async(std::launch::async, [this, command, name] { return run(command, name); });
      // A timeout is the wanted result: after 300 ms the command is still waiting. Leaving the
      // block then releases the lock.
      EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
          << name << " ran while another holder kept the sync lock";
    }
    CommandResult result = answer.get();
    // The lock taken by this probe is a temporary and is given back at the end of the statement,
    // so the probe does not block later commands.
    EXPECT_TRUE(app_.handle.state<SyncKeyState>().sync_lock.try_acquire().has_value()) << "the lock was kept";
    return result;
  }

  fake::FakeApp app_;
  CancelToken cancel_;
  fs::path vault_;
};

// Holds the four settings the commands need to reach the bucket; the endpoint comes from the
// environment variable instead.
const char* kConfig = R"({"bucket":"velmora-test","account_id":"acct","access_key_id":"id","secret_key":"secret"})";

TEST_F(BucketCleanupCommands, RefuseWithoutKeyOrSettings) {
  for (const auto& [command, name] : {std::pair{CleanupCommand(gc_blobs), "gc_blobs"},
                                      std::pair{CleanupCommand(reset_sync_cloud), "reset_sync_cloud"}}) {
    SCOPED_TRACE(name);
    // The second command would otherwise find the settings and the key left by the first, so both
    // are removed before each turn.
    fs::remove(vault_ / ".velmora/sync-config.json");
    app_.handle.state<SyncKeyState>().clear_master_key();
    auto locked = run(command, name);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error(), "Unlock sync first.");

    // Settings are still absent here, so the answer changes only because of the key: the key is
    // checked before the settings.
    unlock();
    auto missing = run(command, name);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Sync not configured.");

    // Bytes that are not valid UTF-8 get the same answer as a missing file, not a parse error.
    write_config("\xff\xfe not text");
    auto not_utf8 = run(command, name);
    ASSERT_FALSE(not_utf8);
    EXPECT_EQ(not_utf8.error(), "Sync not configured.");

    // Readable JSON with fields missing. The expected text is taken from the parser itself, so
    // this check follows its wording.
    const std::string broken = R"({"bucket":"b"})";
    write_config(broken);
    auto invalid = run(command, name);
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error(), vault_sync::sync_config_from_json(broken).error());
  }
}

TEST_F(BucketCleanupCommands, GcBlobsStopsBeforeAnyDeletionWhenTheManifestDoesNotLoad) {
  MemoryBucketServer bucket;
  bucket.put("manifests/m0", "shard");
  // Would be garbage if the manifest had loaded without naming it, so its survival shows that the
  // failed load stopped the deletion.
  bucket.put("content/sha256:orphan", "12345");
  setenv(vault_sync::kTestEndpointVariable, bucket.endpoint().c_str(), 1);
  unlock();
  write_config(kConfig);

  const CommandResult result = run(gc_blobs, "gc_blobs");
  // The shard is no sealed manifest: the load fails before anything is deleted.
  ASSERT_FALSE(result);
  EXPECT_FALSE(result.error().empty());
  // Both the shard and the orphan are still there.
  EXPECT_EQ(bucket.objects().size(), 2u);
}

TEST_F(BucketCleanupCommands, GcBlobsWaitsForTheLockAndWithoutAManifestRemovesEveryObject) {
  MemoryBucketServer bucket;
  bucket.put("content/sha256:orphan", "12345");
  bucket.put("legacy", "123");
  // Counted by the listing but answered with 404 on deletion.
  bucket.list_phantom("content/sha256:already-gone");
  setenv(vault_sync::kTestEndpointVariable, bucket.endpoint().c_str(), 1);
  unlock();
  write_config(kConfig);

  const CommandResult result = run_after_lock_is_released(gc_blobs, "gc_blobs");
  ASSERT_TRUE(result) << result.error();
  // An object already gone (404) counts as removed, with its listed size.
  EXPECT_EQ(result->at("blobs_removed"), 3);
  // 5 bytes of "12345", 3 of "123" and the 9 listed for the phantom make 17.
  EXPECT_EQ(result->at("bytes_freed"), 17);
  EXPECT_TRUE(bucket.objects().empty());
}

TEST_F(BucketCleanupCommands, GcBlobsLeavesABucketWithoutShardsAloneWhileTheVaultRecordsSyncedFiles) {
  MemoryBucketServer bucket;
  // The bucket has content but nothing under "manifests/", while the state file written below
  // records one synced file. That disagreement is what makes the command refuse; the test before
  // this one has no state file and its bucket is emptied.
  bucket.put("content/sha256:synced", "12345");
  setenv(vault_sync::kTestEndpointVariable, bucket.endpoint().c_str(), 1);
  unlock();
  write_config(kConfig);
  write(".velmora/sync-state.json",
        R"({"device_id":"d","last_synced_manifest":{"files":{"k":{"path":"a.md","zone":"Mutable",)"
        R"("content_hash":"sha256:synced","modified":"2025-01-02T03:04:05Z","device_id":"d","version":1}}}})");

  const CommandResult result = run(gc_blobs, "gc_blobs");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "manifest: Remote bucket has no manifest shards but local sync state records 1 files. Garbage "
            "collection would delete every stored object.");
  EXPECT_EQ(bucket.objects().size(), 1u);
}

TEST_F(BucketCleanupCommands, ResetClearsTheBucketForgetsTheStateAndUploadsTheVault) {
  MemoryBucketServer bucket;
  bucket.put("manifests/m3", "old shard");
  bucket.put("content/sha256:old", "old content");
  // Lies outside the content and manifest prefixes, to show that the reset clears the whole bucket
  // and not just the keys sync would write.
  bucket.put("someone-elses/object", "x");
  bucket.list_phantom("content/sha256:already-gone");
  setenv(vault_sync::kTestEndpointVariable, bucket.endpoint().c_str(), 1);
  unlock();
  write_config(kConfig);
  // The contents cannot be parsed, so the reset succeeds only if it does not depend on reading
  // these files.
  for (const char* name : {"sync-state.json", "sync-hash-cache.json", "change-journal.json", "session-queue.json"})
    write(std::string(".velmora/") + name, "not even valid");
  write(".velmora/device-id", "device-1");

  const CommandResult result = run_after_lock_is_released(reset_sync_cloud, "reset_sync_cloud");
  ASSERT_TRUE(result) << result.error();
  // Three stored objects and the phantom.
  EXPECT_EQ(result->at("objects_removed"), 4);
  // The vault's one file to sync is its settings file.
  EXPECT_EQ(result->at("uploaded"), 1);
  // Taken after the command, so it shows the bucket as the upload left it, not the emptied one.
  const auto objects = bucket.objects();
  EXPECT_FALSE(objects.contains("someone-elses/object"));
  EXPECT_FALSE(objects.contains("content/sha256:old"));
  // The one content object belongs to the single uploaded file; the old one was checked for
  // separately above.
  EXPECT_EQ(std::ranges::count_if(objects, [](const auto& o) { return o.first.starts_with("content/"); }), 1);
  EXPECT_TRUE(fs::exists(vault_ / ".velmora/device-id"));
  EXPECT_TRUE(fs::exists(vault_ / ".velmora/sync-config.json"));
  EXPECT_TRUE(fs::exists(vault_ / ".velmora/sync-state.json"));  // written afresh by the pass
  // Unlike the sync state, this file is not written again by the pass, so its absence shows that
  // the reset removed it.
  EXPECT_FALSE(fs::exists(vault_ / ".velmora/session-queue.json"));
}

TEST_F(BucketCleanupCommands, ARefusedDeletionEndsTheCommandAfterItsGroupWithTheStoresText) {
  MemoryBucketServer bucket;
  bucket.put("content/a", "1");
  // Sits between two objects that can be deleted, so the test shows whether deletion goes on past
  // a refusal.
  bucket.put("content/b-refused", "2");
  bucket.put("content/c", "3");
  bucket.refuse_deletion_of("content/b-refused");
  setenv(vault_sync::kTestEndpointVariable, bucket.endpoint().c_str(), 1);
  unlock();
  write_config(kConfig);
  // A sync state that records no synced file: a bucket without shards may then be collected.
  write(".velmora/sync-state.json", R"({"device_id":"d","last_synced_manifest":{"files":{}}})");
  // The commands share one bucket: gc_blobs meets three objects, while reset_sync_cloud meets only
  // the refused one that gc_blobs left, and both must end in the same state.
  for (const auto& [command, name] : {std::pair{CleanupCommand(gc_blobs), "gc_blobs"},
                                      std::pair{CleanupCommand(reset_sync_cloud), "reset_sync_cloud"}}) {
    SCOPED_TRACE(name);
    auto failed = run(command, name);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "store: HTTP 403: DELETE /content/b-refused");
    // The rest of the group was still deleted; the refused object stays.
    EXPECT_EQ(bucket.objects(), (std::map<std::string, std::string>{{"content/b-refused", "2"}}));
  }
  // The reset stopped before forgetting anything or running a pass.
  EXPECT_TRUE(fs::exists(vault_ / ".velmora/sync-state.json"));
}

TEST_F(BucketCleanupCommands, AStoreFailureAnswersItsDisplayTextAndLeavesTheStateFiles) {
  // Nothing listens on this port: the listing fails with the client's text.
  setenv(vault_sync::kTestEndpointVariable, "http://127.0.0.1:9", 1);
  unlock();
  write_config(kConfig);
  // An empty object is enough, since the listing fails and the test only asks whether the file is
  // still there.
  write(".velmora/sync-state.json", "{}");
  for (const auto& [command, name] : {std::pair{CleanupCommand(gc_blobs), "gc_blobs"},
                                      std::pair{CleanupCommand(reset_sync_cloud), "reset_sync_cloud"}}) {
    SCOPED_TRACE(name);
    auto failed = run(command, name);
    ASSERT_FALSE(failed);
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // text comes from the HTTP client and is not fixed here.
    EXPECT_EQ(failed.error().rfind("store: ", 0), 0u) << failed.error();
    // A failed command must give the lock back too, or the next turn of the loop would wait for
    // it.
    EXPECT_TRUE(app_.handle.state<SyncKeyState>().sync_lock.try_acquire().has_value());
  }
  EXPECT_TRUE(fs::exists(vault_ / ".velmora/sync-state.json"));
}

// A store that hands out a new continuation token with every page: the clean-up holds the sync lock while it lists,
// so a close request of any window, a stop of background sync or turning auto-sync off ends it before its next
// page, with nothing
// deleted and the lock free for the commands waiting behind it.
TEST_F(BucketCleanupCommands, AListingWithoutEndIsStoppedBetweenPagesByACloseRequestOrAStop) {
  MemoryBucketServer bucket;
  // One object that could be collected, so that a deletion made before the listing was complete
  // would show up in the count below.
  bucket.put("content/sha256:orphan", "12345");
  bucket.list_endlessly();
  setenv(vault_sync::kTestEndpointVariable, bucket.endpoint().c_str(), 1);
  unlock();
  write_config(kConfig);
  // Records no synced files, so gc_blobs has no reason to refuse this bucket for its missing
  // shards.
  write(".velmora/sync-state.json", R"({"device_id":"d","last_synced_manifest":{"files":{}}})");
  // Three ways to stop, each tried on both commands, give six runs against the same server.
  const struct {
    const char* how;
    std::function<void()> stop;
  } stops[] = {
      {"the floating window's close request",
       [&] { on_close_requested(app_.handle, "floating-capture", WindowEventKind::CloseRequested); }},
      {"a stop of background sync", [&] { stop_background_sync(app_.handle); }},
      {"turning auto-sync off",
       [&] {
         const CommandContext context{app_.handle, "main", "set_auto_sync"};
         EXPECT_TRUE(set_auto_sync(context, vault_.string(), 0));
       }},
  };
  for (const auto& [command, name] : {std::pair{CleanupCommand(gc_blobs), "gc_blobs"},
                                      std::pair{CleanupCommand(reset_sync_cloud), "reset_sync_cloud"}}) {
    for (const auto& s : stops) {
      SCOPED_TRACE(::testing::Message() << name << ", " << s.how);
      // The page counter runs on through all six runs, so progress is measured from its value at
      // the start of this one.
      const int listed_before = bucket.pages_listed();
      auto answer = std::async(std::launch::async, [this, command, name] { return run(command, name); });
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      // Waits for three new pages, which proves that the command holds the lock and is in the
      // middle of its listing when the stop arrives; a stop given earlier could miss it. The 30
      // second limit keeps a command that does not list from hanging the test.
      while (bucket.pages_listed() < listed_before + 3 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ASSERT_GE(bucket.pages_listed(), listed_before + 3) << "the listing never got going";
      s.stop();
      ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the listing went on";
      const CommandResult stopped = answer.get();
      ASSERT_FALSE(stopped);
      EXPECT_EQ(stopped.error(), "store: listing stopped: LIST");
      // The next run needs this lock, so it must be free as soon as the stopped command has
      // answered.
      EXPECT_TRUE(app_.handle.state<SyncKeyState>().sync_lock.try_acquire().has_value());
      EXPECT_EQ(bucket.objects().size(), 1u);
    }
  }
  EXPECT_TRUE(fs::exists(vault_ / ".velmora/sync-state.json"));
}

}  // namespace
}  // namespace velmora
