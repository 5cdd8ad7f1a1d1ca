// A pass's content transfers running several at a time against moto: the number of requests in flight never goes
// beyond the setting, a fault at any early request of an upload batch or in a later batch of downloads commits
// nothing and the next pass converges, and a cancel stops every request in flight. Against moto and radosgw: a new
// device's download with the number of requests in flight left to follow the store's answers brings every file,
// also when the way to the store is slow and the store asks for fewer requests (503).

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "crypto/random.h"
#include "manifest/remote_manifest.h"
#include "support/fault_proxy.h"
#include "support/intercepting_proxy.h"
#include "support/moto_bucket_test.h"
#include "support/sync_device.h"
#include "support/temp_vault.h"
#include "support/time_bound.h"
#include "sync/sync_engine.h"
#include "sync/transfers.h"

namespace vault_sync {
namespace {

using testing::SyncDevice;
namespace fs = std::filesystem;

// More files than requests go out at once, so that every batch has company waiting.
constexpr int kFiles = 24;

class ConcurrentTransfersOnMoto : public testing::MotoBucketTest {
 protected:
  // A device whose passes reach the bucket through `endpoint`, with `options` for its store.
  std::unique_ptr<SyncDevice> device(const std::string& name, std::string endpoint, StoreOptions options = {}) {
    return std::make_unique<SyncDevice>(
        root_.root() / name,
        [this, endpoint, options] { return testing::store_at(endpoint, bucket_, options); }, key_);
  }

  static void write_notes(SyncDevice& device) {
    for (int i = 0; i < kFiles; ++i)
      device.write("notes/note-" + std::to_string(i) + ".md", "---\ntitle: " + std::to_string(i) + "\n---\nbody\n");
  }

  bool bucket_has_shards() const {
    auto etags = head_manifest_shards(store());
    EXPECT_TRUE(etags) << etags.error().display();
    return etags && !etags->empty();
  }

  testing::TempVault root_;
};

TEST_F(ConcurrentTransfersOnMoto, RequestsInFlightNeverExceedTheSetting) {
  for (const std::size_t width : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(::testing::Message() << "requests in flight: " << width);
    use_new_bucket("width");
    testing::FaultProxy proxy(server_.endpoint);
    // Every content request waits a while at the proxy, so that the pass's requests pile up there if they can.
    for (const char* method : {"HEAD", "PUT", "GET"}) {
      testing::Fault slow = testing::Fault::stall(method, std::chrono::milliseconds(50));
      slow.path_prefix = "/" + bucket_ + "/content/";
      slow.times = 1000;
      proxy.script(slow);
    }
    StoreOptions options;
    options.requests_in_flight = width;
    options.most_requests_in_flight = width;
    auto writer = device("writer-" + std::to_string(width), proxy.endpoint(), options);
    auto reader = device("reader-" + std::to_string(width), proxy.endpoint(), options);
    write_notes(*writer);

    auto uploaded = writer->sync();
    ASSERT_TRUE(uploaded) << uploaded.error().display();
    EXPECT_EQ(uploaded->uploaded, static_cast<std::uint64_t>(kFiles));
    auto downloaded = reader->sync();
    ASSERT_TRUE(downloaded) << downloaded.error().display();
    EXPECT_EQ(downloaded->downloaded, static_cast<std::uint64_t>(kFiles));
    EXPECT_EQ(reader->files(), writer->files());
    EXPECT_EQ(proxy.most_at_once(), static_cast<int>(width));
  }
}

TEST_F(ConcurrentTransfersOnMoto, AFaultAtAnyEarlyRequestOfAnUploadBatchCommitsNothingAndTheNextPassConverges) {
  // Where the upload batch begins: the requests of a clean first pass before its first content request.
  int opening = 0;
  {
    testing::FaultProxy recorder(server_.endpoint);
    auto clean = device("clean", recorder.endpoint());
    write_notes(*clean);
    ASSERT_TRUE(clean->sync());
    const auto requests = recorder.requests();
    while (opening < static_cast<int>(requests.size()) && requests[opening].target.find("/content/") == std::string::npos)
      ++opening;
    ASSERT_LT(opening, static_cast<int>(requests.size()));
  }

  // From each of the batch's first requests on, every request fails (those in flight at that moment included).
  for (int k = opening + 1; k <= opening + 12; ++k) {
    SCOPED_TRACE(::testing::Message() << "failing from request " << k << "; the batch begins after " << opening);
    use_new_bucket("batch");
    testing::InterceptingProxy proxy(server_.endpoint);
    const std::string name = "k" + std::to_string(k);
    auto failing = device(name + "-a", proxy.endpoint());
    auto other = device(name + "-b", server_.endpoint);
    write_notes(*failing);
    const auto before = failing->files();

    proxy.fail_from(k);
    auto failed = failing->sync_once();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), SyncError::Store) << failed.error().display();
    EXPECT_FALSE(bucket_has_shards()) << "a shard was written by the failed pass";
    EXPECT_EQ(failing->files(), before);
    EXPECT_TRUE(failing->sync_state().last_synced_manifest.files.empty());

    proxy.fail_from(0);
    auto healed = failing->sync();
    ASSERT_TRUE(healed) << healed.error().display();
    EXPECT_EQ(healed->uploaded, static_cast<std::uint64_t>(kFiles));
    auto joined = other->sync();
    ASSERT_TRUE(joined) << joined.error().display();
    EXPECT_EQ(other->files(), before);
  }
}

TEST_F(ConcurrentTransfersOnMoto, AFaultInALaterDownloadBatchCommitsNothingAndTheNextPassConverges) {
  auto writer = device("writer", server_.endpoint);
  const int files = static_cast<int>(kDownloadBatch) + 8;
  for (int i = 0; i < files; ++i) writer->write("notes/n" + std::to_string(i) + ".md", "note " + std::to_string(i));
  ASSERT_TRUE(writer->sync());

  testing::InterceptingProxy proxy(server_.endpoint);
  auto reader = device("reader", proxy.endpoint());
  // The first batch's downloads all answer; from the second batch's third request on, every request fails.
  int opening = 0;
  {
    testing::FaultProxy recorder(server_.endpoint);
    auto clean = device("clean", recorder.endpoint());
    ASSERT_TRUE(clean->sync());
    const auto requests = recorder.requests();
    while (opening < static_cast<int>(requests.size()) && requests[opening].target.find("/content/") == std::string::npos)
      ++opening;
    ASSERT_LT(opening, static_cast<int>(requests.size()));
  }
  proxy.fail_from(opening + static_cast<int>(kDownloadBatch) + 3);
  auto failed = reader->sync_once();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), SyncError::Store) << failed.error().display();
  EXPECT_TRUE(reader->files().empty()) << "the first batch reached the vault of a failed pass";
  EXPECT_TRUE(reader->sync_state().last_synced_manifest.files.empty());

  proxy.fail_from(0);
  auto healed = reader->sync();
  ASSERT_TRUE(healed) << healed.error().display();
  EXPECT_EQ(healed->downloaded, static_cast<std::uint64_t>(files));
  EXPECT_EQ(reader->files(), writer->files());
}

TEST_F(ConcurrentTransfersOnMoto, ACancelStopsEveryRequestInFlight) {
  testing::FaultProxy proxy(server_.endpoint);
  testing::Fault held = testing::Fault::stall("PUT", std::chrono::seconds(60));
  held.path_prefix = "/" + bucket_ + "/content/";
  held.times = 1000;
  proxy.script(held);
  StoreOptions options;
  // A fixed number in flight: the quick answers to the uploads' HEADs would otherwise raise it before the test counts.
  options.most_requests_in_flight = options.requests_in_flight;
  const CancelSignal cancel = options.cancel;
  auto writer = device("writer", proxy.endpoint(), options);
  write_notes(*writer);

  auto pass = std::async(std::launch::async, [&] { return writer->sync(); });
  const auto held_puts = [&] {
    int count = 0;
    for (const auto& request : proxy.requests())
      count += request.method == "PUT" && request.target.find("/content/") != std::string::npos;
    return count;
  };
  for (int wait = 0; wait < 300 && held_puts() < 8; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(held_puts(), 8) << "the content uploads did not go out together";

  const auto cancelled_at = std::chrono::steady_clock::now();
  cancel.cancel();
  // The held uploads stall for a minute: a pass that ends well before that was ended by the cancel.
  ASSERT_EQ(pass.wait_for(std::chrono::seconds(40)), std::future_status::ready) << "the pass did not stop";
  const auto stopped_after = std::chrono::steady_clock::now() - cancelled_at;
  auto result = pass.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), SyncError::Store) << result.error().display();
  EXPECT_TRUE(testing::took_less_than("every request in flight stopped after the cancel", stopped_after,
                                      std::chrono::seconds(10)));
  EXPECT_EQ(held_puts(), 8) << "no request may start after the cancel";
  EXPECT_FALSE(bucket_has_shards());
}

TEST_F(ConcurrentTransfersOnMoto, ADownloadFollowingTheAnswersOfASlowAndThrottlingStoreBringsEveryFile) {
  auto writer = device("writer", server_.endpoint);
  constexpr int kNotes = 300;
  for (int i = 0; i < kNotes; ++i) writer->write("notes/n" + std::to_string(i) + ".md", "note " + std::to_string(i));
  ASSERT_TRUE(writer->sync());

  testing::FaultProxy proxy(server_.endpoint);
  // Every content read waits at the proxy as on a distant link, and now and then the store asks for fewer requests.
  testing::Fault slow = testing::Fault::stall("GET", std::chrono::milliseconds(20));
  slow.path_prefix = "/" + bucket_ + "/content/";
  slow.times = 100000;
  testing::Fault busy = testing::Fault::answer("GET", 503, {}, {}, 6);
  busy.path_prefix = slow.path_prefix;
  proxy.script(busy);
  proxy.script(slow);
  auto reader = device("reader", proxy.endpoint());
  auto downloaded = reader->sync();
  ASSERT_TRUE(downloaded) << downloaded.error().display();
  EXPECT_EQ(downloaded->downloaded, static_cast<std::uint64_t>(kNotes));
  EXPECT_EQ(reader->files(), writer->files());
  EXPECT_LE(proxy.most_at_once(), static_cast<int>(StoreOptions{}.most_requests_in_flight));
}

// A new device's download on each real server, the number of requests in flight following the store's answers.
class AdaptiveDownload : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    fill_random(key_.span());
    auto server = testing::started_server(GetParam());
    ASSERT_TRUE(server) << server.error().display();
    server_ = *server;
    auto bucket = testing::create_bucket(server_, "adaptive");
    ASSERT_TRUE(bucket) << bucket.error().display();
    bucket_ = *bucket;
  }

  SyncDevice device(const std::string& name) const {
    return SyncDevice(root_.root() / name, [this] { return testing::store_on(server_, bucket_); }, key_);
  }

  testing::S3TestServer server_;
  std::string bucket_;
  MasterKey key_;
  testing::TempVault root_;
};

TEST_P(AdaptiveDownload, ANewDeviceBringsEveryFileByteForByte) {
  SyncDevice writer = device("writer");
  // Many small notes, so that the number has windows of answers to move on, and a few larger files among them.
  constexpr int kNotes = 600;
  for (int i = 0; i < kNotes; ++i)
    writer.write("notes/n" + std::to_string(i) + ".md", "---\ntitle: " + std::to_string(i) + "\n---\n" +
                                                           std::string(200 + i % 1800, 'a' + i % 26));
  std::string large(3 * 1024 * 1024, '\0');
  fill_random(std::span(reinterpret_cast<std::uint8_t*>(large.data()), large.size()));
  for (int i = 0; i < 3; ++i) writer.write("attachments/large-" + std::to_string(i) + ".bin", large.substr(i));
  auto uploaded = writer.sync();
  ASSERT_TRUE(uploaded) << uploaded.error().display();
  ASSERT_EQ(uploaded->uploaded, static_cast<std::uint64_t>(kNotes + 3));

  SyncDevice reader = device("reader");
  auto downloaded = reader.sync();
  ASSERT_TRUE(downloaded) << downloaded.error().display();
  EXPECT_EQ(downloaded->downloaded, static_cast<std::uint64_t>(kNotes + 3));
  EXPECT_EQ(reader.files(), writer.files());
  auto again = reader.sync();
  ASSERT_TRUE(again) << again.error().display();
  EXPECT_EQ(*again, SyncResult{});
}

INSTANTIATE_TEST_SUITE_P(Servers, AdaptiveDownload, ::testing::Values("moto", "radosgw"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vault_sync
