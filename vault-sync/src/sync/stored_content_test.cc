// How a pass learns which contents the bucket already stores before its uploads: by one HEAD per new content when
// there are few, by one listing of "content/" when there are many. The choice and the listing's bounds against
// scripted pages; the requests of real passes against moto and radosgw, counted at a proxy; and what a listing that
// is wrong can and cannot do to the bucket.

#include "sync/stored_content.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "crypto/random.h"
#include "manifest/remote_manifest.h"
#include "scan/content_hash.h"
#include "store/content_transfers.h"
#include "store/listing.h"
#include "store/object_requests.h"
#include "support/fault_proxy.h"
#include "support/intercepting_proxy.h"
#include "support/moto_bucket_test.h"
#include "support/s3_test_server.h"
#include "support/sync_device.h"
#include "support/temp_vault.h"

namespace vault_sync {
namespace {

using testing::Fault;
using testing::FaultProxy;
using testing::SyncDevice;

// Sizes are written as multiples of the factor, so the boundary cases stay on their boundary when
// it is tuned.
constexpr std::size_t K = kHeadsPerListingPage;

// The rows sit on both sides of the threshold. With 50000 entries 51 pages are expected, so 51 *
// 64 = 3264 contents are needed: 10000 list, 1000 do not.
TEST(ListingChoice, ListsOnlyWhereThePagesCostFewerRequestsThanTheHeads) {
  const struct {
    std::size_t new_contents;
    std::size_t manifest_entries;
    bool lists;
  } cases[] = {
      {0, 0, false},          {1, 0, false},         {K - 1, 0, false},         {K, 0, true},
      {K, 999, true},         {K, 1000, false},      {2 * K - 1, 1999, false},  {2 * K, 1999, true},
      {10000, 0, true},       {10000, 50000, true},  {1000, 50000, false},      {51 * K, 50000, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(worth_listing(c.new_contents, c.manifest_entries), c.lists)
        << c.new_contents << " new contents, " << c.manifest_entries << " entries";
  // A listing chosen may always read at least the pages it expects; past its budget it would cost more than the
  // HEADs it saves.
  for (const std::size_t entries : {0, 999, 1000, 50000})
    for (std::size_t n = 1; n < 60 * K; n += 7) {
      // Listing means n >= K * pages, so n / K rounded down is still at least `pages`. The loop
      // runs to 60 * K, past the 51 * K that the largest manifest needs, so this branch is reached
      // for all four manifests.
      if (worth_listing(n, entries)) {
        EXPECT_GE(listing_page_budget(n), expected_listing_pages(entries)) << n;
      }
    }
  EXPECT_EQ(listing_page_budget(K), 1u);
  // The division rounds down: 10000 / 64 gives 156 pages.
  EXPECT_EQ(listing_page_budget(10000), 10000 / K);
}

// Hash texts that sort in their number's order.
std::vector<std::string> hash_texts(std::size_t count) {
  std::vector<std::string> hashes;
  for (std::size_t i = 0; i < count; ++i) {
    char text[32];
    // Four padded digits keep text order equal to number order up to 9999. known_absent compares
    // keys as text, so unpadded numbers would put 10 before 2 and break the checks around the last
    // key read.
    std::snprintf(text, sizeof text, "sha256:%04zu", i);
    hashes.emplace_back(text);
  }
  return hashes;
}

// One listing response body. `tail` carries the paging fields, so a caller picks an end, a
// continuation or a malformed page. Keys go in unescaped and must hold no XML markup characters.
std::string page(const std::vector<std::string>& keys, const std::string& tail) {
  std::string contents;
  for (const auto& key : keys) contents += "<Contents><Key>" + key + "</Key><Size>1</Size></Contents>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ListBucketResult>" + contents + tail + "</ListBucketResult>";
}
const std::string kLastPage = "<IsTruncated>false</IsTruncated>";
std::string next_page(const std::string& token) {
  return "<IsTruncated>true</IsTruncated><NextContinuationToken>" + token + "</NextContinuationToken>";
}

// Runs learn against scripted listing answers, so a test decides the keys and tokens of each page
// and can count the requests. Pages are queued with answer before learn is called.
class LearningFromPages : public ::testing::Test {
 protected:
  Result<StoredContent> learn(const std::vector<std::string>& hashes, std::size_t manifest_entries = 0) {
    // The result may keep views into the texts of `hashes`, so a test that goes on to ask
    // known_absent about listed contents has to hold that vector in a variable. views_ itself is
    // copied from during the call.
    views_.assign(hashes.begin(), hashes.end());
    return StoredContent::learn(testing::store_at(proxy_.endpoint(), "bkt"), views_, manifest_entries);
  }
  void answer(const std::string& body) { proxy_.script(Fault::answer("GET", 200, {}, body)); }

  FaultProxy proxy_{""};
  std::vector<std::string_view> views_;
};

// No page is scripted, and the request check at the end covers all four learn calls, so a listing
// started by one of them would show there.
TEST_F(LearningFromPages, FewContentsAreLeftToTheirHeadsWithoutARequest) {
  for (const std::size_t count : {std::size_t{0}, K - 1}) {
    const auto hashes = hash_texts(count);
    auto stored = learn(hashes);
    ASSERT_TRUE(stored) << stored.error().display();
    EXPECT_FALSE(stored->listed());
    for (const auto& hash : hashes) EXPECT_FALSE(stored->known_absent(hash));
  }
  // Contents, not files, are counted: K files of K - 1 contents.
  auto hashes = hash_texts(K - 1);
  // The repeated hash makes K views of K - 1 distinct texts; counting views instead of distinct
  // contents would reach the threshold and list.
  hashes.push_back(hashes.front());
  auto stored = learn(hashes);
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->listed());
  // A manifest of 1000 entries is expected to take two pages.
  stored = learn(hash_texts(K), 1000);
  // Two pages call for 2 * 64 = 128 contents, and 64 fall short.
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->listed());
  EXPECT_TRUE(proxy_.requests().empty());
}

TEST_F(LearningFromPages, PagesSettleTheContentsTheyCover) {
  const auto hashes = hash_texts(K);
  // Of these keys, hashes 1 and 5 alone count as shown: one key names a content nobody asked about
  // and two lie outside the prefix. The key of hash 5 has to come last, because the last key of
  // the page marks how far a stopped listing settles anything.
  answer(page({"content/" + hashes[1], "manifests/m0", "content/sha256:elsewhere", "c/" + hashes[2],
               "content/" + hashes[5]},
              next_page("a/b+c=")));
  // Scripted but not fetched. Had it been read, the listing would be complete and hash 6 would
  // count as absent.
  answer(page({"content/" + hashes[9]}, kLastPage));
  auto learnt = learn(hashes);
  ASSERT_TRUE(learnt) << learnt.error().display();
  const StoredContent& stored = *learnt;
  // With K contents the budget is one page: the second was not read, so only keys up to the first page's last are
  // settled.
  EXPECT_TRUE(stored.listed());
  ASSERT_EQ(proxy_.requests().size(), 1u);
  EXPECT_EQ(proxy_.requests()[0].target, "/bkt/?list-type=2&max-keys=1000&prefix=content%2F");
  EXPECT_FALSE(stored.known_absent(hashes[1]));
  EXPECT_FALSE(stored.known_absent(hashes[5]));
  // Hashes 0, 2 and 4 were not shown and their keys sort before that of hash 5, so their absence
  // is settled. Hashes 6 and 9 sort after it and stay open.
  EXPECT_TRUE(stored.known_absent(hashes[0]));
  EXPECT_TRUE(stored.known_absent(hashes[2])) << "a key outside content/ says nothing";
  EXPECT_TRUE(stored.known_absent(hashes[4]));
  EXPECT_FALSE(stored.known_absent(hashes[6])) << "past the last key read: asked for";
  EXPECT_FALSE(stored.known_absent(hashes[9]));

  // Twice the contents: two pages, the second with the token encoded; the listing ends, every content is settled.
  FaultProxy two_pages("");
  const auto more = hash_texts(2 * K);
  two_pages.script(Fault::answer("GET", 200, {}, page({"content/" + more[1]}, next_page("a/b+c="))));
  // This page ends the listing and uses up the budget of two at the same moment. It must still
  // count as complete: the contents after number 100 lie past the last key read, and are settled
  // by completeness alone.
  two_pages.script(Fault::answer("GET", 200, {}, page({"content/" + more[100]}, kLastPage)));
  views_.assign(more.begin(), more.end());
  auto whole = StoredContent::learn(testing::store_at(two_pages.endpoint(), "bkt"), views_, 0);
  ASSERT_TRUE(whole) << whole.error().display();
  ASSERT_EQ(two_pages.requests().size(), 2u);
  // The token's "/", "+" and "=" are percent-encoded; a bare "+" in a query can be read as a
  // space, and the store would then get a different token.
  EXPECT_EQ(two_pages.requests()[1].target,
            "/bkt/?continuation-token=a%2Fb%2Bc%3D&list-type=2&max-keys=1000&prefix=content%2F");
  for (std::size_t i = 0; i < more.size(); ++i)
    EXPECT_EQ(whole->known_absent(more[i]), i != 1 && i != 100) << more[i];
}

// Each row gives the answers in order, the exact error and the number of requests made before it.
// The rows cover a refusal, a failure on the second page, a token that comes back unchanged, a
// truncated page with no token, and a body one byte over the limit.
TEST_F(LearningFromPages, AFaultyListingFailsWithTheStoresError) {
  const struct {
    std::vector<Fault> answers;
    std::string error;
    std::size_t requests;
  } cases[] = {
      {{Fault::answer("GET", 403, {}, "<Error><Code>AccessDenied</Code></Error>")}, "HTTP 403: LIST", 1},
      {{Fault::answer("GET", 200, {}, page({"content/x"}, next_page("t"))), Fault::answer("GET", 500, {}, "")},
       "HTTP 500: LIST", 2},
      {{Fault::answer("GET", 200, {}, page({"content/x"}, next_page("t")), 5)}, "repeated continuation token: LIST",
       2},
      {{Fault::answer("GET", 200, {}, page({"content/x"}, "<IsTruncated>true</IsTruncated>"))},
       "truncated page without continuation token: LIST", 1},
      {{Fault::flood("", kMaxKeyPageBytes + 1)}, "response body over 8 MiB: LIST", 1},
  };
  // Enough contents for a budget of several pages, so that only the listing's own bounds stop it.
  const auto hashes = hash_texts(4 * K);
  // A proxy per row starts the request count at zero and keeps leftover answers from reaching the
  // next row. The 256 contents allow four pages, so the rows that end after two requests were
  // stopped by the error and not by the budget.
  for (const auto& c : cases) {
    FaultProxy proxy("");
    for (const auto& fault : c.answers) proxy.script(fault);
    views_.assign(hashes.begin(), hashes.end());
    auto stored = StoredContent::learn(testing::store_at(proxy.endpoint(), "bkt"), views_, 0);
    ASSERT_FALSE(stored) << c.error;
    EXPECT_EQ(stored.error(), SyncError::store(c.error));
    EXPECT_EQ(proxy.requests().size(), c.requests) << c.error;
  }
}

// Every page carries a different token, so the check for repeated tokens does not end this
// listing. 3 * K contents allow three pages: hashes 0 to 2 are shown, the last key is that of hash
// 2, and hash 3 lies beyond it.
TEST_F(LearningFromPages, AListingWithoutEndStopsAtItsBudget) {
  const auto hashes = hash_texts(3 * K);
  for (int i = 0; i < 10; ++i)
    answer(page({"content/" + hashes[static_cast<std::size_t>(i)]}, next_page("token-" + std::to_string(i))));
  auto stored = learn(hashes);
  ASSERT_TRUE(stored) << stored.error().display();
  EXPECT_EQ(proxy_.requests().size(), 3u);
  EXPECT_FALSE(stored->known_absent(hashes[2]));
  EXPECT_FALSE(stored->known_absent(hashes[3])) << "not reached: asked for";
}

// The content requests of a pass, by kind, as a proxy saw them.
struct ContentRequests {
  int listings = 0;
  int heads = 0;
  int puts = 0;
};

// Listings and object requests cannot be confused: a listing carries its prefix with the slash
// encoded, while an object's path has a literal "/content/". Each comparison adds 0 or 1.
ContentRequests content_requests(const testing::InterceptingProxy& proxy) {
  ContentRequests counted;
  for (const auto& request : proxy.seen()) {
    const bool content = request.target.find("/content/") != std::string::npos;
    counted.listings += request.method == "GET" && request.target.find("prefix=content%2F") != std::string::npos;
    counted.heads += request.method == "HEAD" && content;
    counted.puts += request.method == "PUT" && content;
  }
  return counted;
}

// The text depends on `name` alone, so two devices that write the same name under different paths
// produce the same content. The tests use this to have a content stored before the writer's pass.
std::string note_text(const std::string& name) { return "---\ntitle: " + name + "\n---\nThe body of " + name + ".\n"; }

// Runs whole passes of three devices against the server named by the parameter. A test calls
// use_new_bucket for each case, which replaces bucket, proxy and devices, so neither stored
// objects nor request counts carry over.
class StoredContentOnServers : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    auto server = testing::started_server(GetParam());
    ASSERT_TRUE(server) << server.error().display();
    server_ = *server;
  }

  // A fresh bucket; `writer` reaches it through the proxy, `other` and `reader` directly.
  void use_new_bucket() {
    auto bucket = testing::create_bucket(server_, "stored");
    ASSERT_TRUE(bucket) << bucket.error().display();
    bucket_ = *bucket;
    proxy_ = std::make_unique<testing::InterceptingProxy>(server_.endpoint);
    testing::S3TestServer routed = server_;
    routed.endpoint = proxy_->endpoint();
    const auto direct = [this] { return testing::store_on(server_, bucket_); };
    // The bucket's name goes into the folder names, which keeps the devices of successive cases
    // apart under the one root_.
    const std::string tag = bucket_;
    writer_stop_ = CancelSignal();
    writer_ = std::make_unique<SyncDevice>(root_.root() / (tag + "-writer"),
                                           [this, routed] {
                                             // The signal is read when a store is made, not when
                                             // the device is. A new signal assigned to
                                             // writer_stop_ therefore takes effect with the next
                                             // store.
                                             StoreOptions options;
                                             options.cancel = writer_stop_;
                                             return testing::store_on(routed, bucket_, options);
                                           },
                                           key_);
    other_ = std::make_unique<SyncDevice>(root_.root() / (tag + "-other"), direct, key_);
    reader_ = std::make_unique<SyncDevice>(root_.root() / (tag + "-reader"), direct, key_);
  }

  // Every content object the bucket's manifest names exists.
  void expect_every_named_object_stored() {
    // Goes to the server directly, so these HEADs do not show up in the proxy's counts. A failed
    // ASSERT leaves this helper but not the test that called it.
    const R2Store store = testing::store_on(server_, bucket_);
    auto manifest = load_manifest(store, key_);
    ASSERT_TRUE(manifest && manifest->has_value());
    for (const auto& [_, entry] : (**manifest).files) {
      auto head = head_object(store, content_object_key(entry.content_hash));
      ASSERT_TRUE(head) << head.error().display();
      EXPECT_TRUE(head->has_value()) << entry.path;
    }
  }

  testing::S3TestServer server_;
  std::string bucket_;
  // One random key for the three devices and for load_manifest: they all work on the same bucket's
  // manifest.
  MasterKey key_ = [] {
    MasterKey key;
    fill_random(key.span());
    return key;
  }();
  testing::TempVault root_;
  std::unique_ptr<testing::InterceptingProxy> proxy_;
  // Declared after root_ and proxy_, and so destroyed before them: the devices go first, then the
  // proxy and the folders they work with.
  std::unique_ptr<SyncDevice> writer_, other_, reader_;
  CancelSignal writer_stop_;  // stops the writer's passes (each one's store shares it)
};

TEST_P(StoredContentOnServers, AFirstUploadAsksWithHeadsWhenFewAndListsOnceWhenMany) {
  const struct {
    const char* name;
    std::size_t notes;
    std::size_t stored_by_another_device;  // of the notes' contents
    ContentRequests expected;
  } cases[] = {
      {"few new contents: a HEAD and a PUT each", K - 1, 0, {0, int(K) - 1, int(K) - 1}},
      {"many: one listing and a PUT each", K, 0, {1, 0, int(K)}},
      {"many, two of them stored: those are asked for and not written", K, 2, {1, 2, int(K) - 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    use_new_bucket();
    // Same text under another path: the content is already in the bucket, while the writer's file
    // is still new to the manifest.
    for (std::size_t i = 0; i < c.stored_by_another_device; ++i)
      other_->write("elsewhere/copy-" + std::to_string(i) + ".md", note_text("note " + std::to_string(i)));
    auto shared = other_->sync();
    ASSERT_TRUE(shared) << shared.error().display();
    for (std::size_t i = 0; i < c.notes; ++i)
      writer_->write("notes/note-" + std::to_string(i) + ".md", note_text("note " + std::to_string(i)));

    // Reset right before the pass, so that the counts cover this one pass.
    proxy_->reset_count();
    auto uploaded = writer_->sync();
    ASSERT_TRUE(uploaded) << uploaded.error().display();
    // Counts files, not PUTs: in the last case 64 notes are uploaded with 62 PUTs, as two contents
    // were found stored.
    EXPECT_EQ(uploaded->uploaded, c.notes);
    const ContentRequests counted = content_requests(*proxy_);
    EXPECT_EQ(counted.listings, c.expected.listings);
    EXPECT_EQ(counted.heads, c.expected.heads);
    EXPECT_EQ(counted.puts, c.expected.puts);

    expect_every_named_object_stored();
    auto read = reader_->sync();
    ASSERT_TRUE(read) << read.error().display();
    // The reader must end with the files of both devices, so a content that two paths share has to
    // arrive at both.
    auto expected = writer_->files();
    for (const auto& [path, text] : other_->files()) expected[path] = text;
    EXPECT_EQ(reader_->files(), expected);
  }
}

// Both ways of losing the listing must leave the bucket as it was: no content asked for or
// written, and no manifest shard. The second pass then uploads everything, which shows that the
// failed one left nothing on the device that marks the notes as done.
TEST_P(StoredContentOnServers, AFailedOrStoppedListingEndsThePassBeforeAnyUploadAndTheNextPassUploads) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "the pass is stopped during its listing" : "the store answers the listing with 503");
    use_new_bucket();
    for (std::size_t i = 0; i < K; ++i)
      writer_->write("notes/note-" + std::to_string(i) + ".md", note_text("note " + std::to_string(i)));
    proxy_->reset_count();
    Result<SyncResult> failed = SyncResult{};
    if (stopped) {
      proxy_->hold_next_request("GET", "prefix=content%2F");
      // The order matters: the cancel comes once the listing is held, so the pass is stopped
      // during it and not before, and the release then lets the held request go.
      std::thread pass([&] { failed = writer_->sync(); });
      const bool held = proxy_->wait_until_held(60);
      writer_stop_.cancel();
      proxy_->release();
      // Joined before the first ASSERT, because a failing ASSERT returns from the test and
      // destroying a thread that is still joinable ends the program. `failed` is also written by
      // that thread and may be read only after the join.
      pass.join();
      ASSERT_TRUE(held) << "the pass never listed its contents";
      ASSERT_FALSE(failed);
      EXPECT_EQ(failed.error().kind(), SyncError::Store) << failed.error().display();
    } else {
      proxy_->answer_next_listing(503);
      failed = writer_->sync();
      ASSERT_FALSE(failed);
      EXPECT_EQ(failed.error(), SyncError::store("HTTP 503: LIST"));
    }
    const ContentRequests counted = content_requests(*proxy_);
    EXPECT_EQ(counted.listings, 1);
    // The listing comes before the first HEAD or PUT, so its failure leaves both at zero.
    EXPECT_EQ(counted.heads + counted.puts, 0);
    auto etags = head_manifest_shards(testing::store_on(server_, bucket_));
    ASSERT_TRUE(etags);
    EXPECT_TRUE(etags->empty()) << "a failed pass wrote a shard";

    // The stopped case has cancelled the old signal; the next pass needs a store with a fresh one.
    writer_stop_ = CancelSignal();
    auto healed = writer_->sync();
    ASSERT_TRUE(healed) << healed.error().display();
    EXPECT_EQ(healed->uploaded, K);
    auto read = reader_->sync();
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(reader_->files(), writer_->files());
  }
}

// The parameter becomes part of the test's name, so a server name added here may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Servers, StoredContentOnServers, ::testing::Values("moto", "radosgw"),
                         [](const auto& info) { return info.param; });

// A listing that is stale or made up: a content it shows is still asked for before it is left unwritten, and a
// content it leaves out is written again, whole. Either way every named object exists and a new device gets every
// file.
class WrongListingOnMoto : public testing::MotoBucketTest {};

// The writer's listing is replaced by a made-up page while the other devices talk to the server
// directly. The page is marked as the last one, so whatever it leaves out counts as absent and is
// written without a HEAD.
TEST_F(WrongListingOnMoto, CostsAWriteNeverAMissingObject) {
  const struct {
    const char* name;
    bool list_absent_content;  // the page shows a content that nothing stored
    bool omit_stored_content;  // the page leaves out a content another device stored
    int heads;
    int puts;
  } cases[] = {
      {"a content listed but absent is asked for, found missing and written", true, false, 1, int(K)},
      {"a stored content left out is written again", false, true, 0, int(K)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    use_new_bucket("wrong");
    testing::TempVault root;
    FaultProxy recorder(server_.endpoint);
    SyncDevice other(root.root() / "other", [this] { return store(); }, key_);
    SyncDevice writer(root.root() / "writer", [&] { return testing::store_at(recorder.endpoint(), bucket_); }, key_);
    SyncDevice reader(root.root() / "reader", [this] { return store(); }, key_);
    // Stores the content of note 0 ahead of the writer. The page below stays empty in this case,
    // so the writer sends it again: 0 HEADs and 64 PUTs.
    if (c.omit_stored_content) other.write("elsewhere/copy.md", note_text("note 0"));
    ASSERT_TRUE(other.sync());
    for (std::size_t i = 0; i < K; ++i)
      writer.write("notes/note-" + std::to_string(i) + ".md", note_text("note " + std::to_string(i)));
    std::vector<std::string> shown;
    // Note 1 is among the writer's notes and nothing has stored its content. Being shown, it costs
    // one HEAD, which finds nothing, and is then written like the other 63.
    if (c.list_absent_content) shown.push_back(content_object_key(content_hash(note_text("note 1"))));
    Fault listing = Fault::answer("GET", 200, {}, page(shown, kLastPage));
    // Limits the made-up answer to this bucket's listing requests, so that it is not used up by
    // another GET of the pass. A request for a following page would begin with its continuation
    // token and not match.
    listing.path_prefix = "/" + bucket_ + "/?list-type=2";
    recorder.script(listing);

    auto uploaded = writer.sync();
    ASSERT_TRUE(uploaded) << uploaded.error().display();
    EXPECT_EQ(uploaded->uploaded, K);
    int heads = 0, puts = 0;
    for (const auto& request : recorder.requests()) {
      heads += request.method == "HEAD" && request.target.find("/content/") != std::string::npos;
      puts += request.method == "PUT" && request.target.find("/content/") != std::string::npos;
    }
    EXPECT_EQ(heads, c.heads);
    EXPECT_EQ(puts, c.puts);

    auto manifest = load_manifest(store(), key_);
    ASSERT_TRUE(manifest && manifest->has_value());
    for (const auto& [_, entry] : (**manifest).files) {
      auto head = head_object(store(), content_object_key(entry.content_hash));
      ASSERT_TRUE(head && head->has_value()) << entry.path;
    }
    auto read = reader.sync();
    ASSERT_TRUE(read) << read.error().display();
    // Downloads are counted by file: 64 notes, and in the second case also the other device's
    // copy, which shares its content with note 0.
    EXPECT_EQ(read->downloaded, K + (c.omit_stored_content ? 1 : 0));
    auto expected = writer.files();
    for (const auto& [path, text] : other.files()) expected[path] = text;
    EXPECT_EQ(reader.files(), expected);
  }
}

}  // namespace
}  // namespace vault_sync
