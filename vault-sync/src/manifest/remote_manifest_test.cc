/*
 * Writes encrypted shards to a bucket on a test S3 server and checks what the manifest reads make
 * of them. Shards go in either filtered by path or whole under a chosen number, which allows
 * misfiled and duplicate entries. The expected result is a Manifest built in memory or the merged
 * answer of `load_manifest`, which serves as the reference for the read against a base. The last
 * test looks at how a shard that does not open or parse ends a read.
 */
#include "manifest/remote_manifest.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "crypto/blob.h"
#include "crypto/random.h"
#include "store/object_requests.h"
#include "support/s3_test_server.h"

namespace vault_sync {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The digit fills the whole hash, so two entries for one path differ exactly when their digits do;
// the path alone picks the shard.
ManifestEntry entry(const std::string& path, char digit) {
  return ManifestEntry{path, Zone::Mutable, "sha256:" + std::string(64, digit), UtcTime{1'700'000'000, 5}, "dev", 2};
}

class RemoteManifestOnMoto : public ::testing::Test {
 protected:
  void SetUp() override {
    fill_random(key_.span());
    auto server = testing::started_server("moto");
    ASSERT_TRUE(server) << server.error().display();
    server_ = *server;
    auto bucket = testing::create_bucket(server_, "shards");
    ASSERT_TRUE(bucket) << bucket.error().display();
    store_ = std::make_unique<R2Store>(testing::store_on(server_, *bucket));
  }

  // `encode_manifest_shard` filters by path, so a caller may pass one whole manifest for each `n`;
  // a shard without entries is still stored as an object and replaces what the key held.
  void put_shard(unsigned n, const Manifest& manifest) {
    auto body = encode_manifest_shard(manifest, n, key_);
    ASSERT_TRUE(body);
    ASSERT_TRUE(put_object(*store_, manifest_shard_key(n), *body));
  }

  // Stores `manifest` whole as shard `n`, whatever shard its entries belong to (as a faulty writer might).
  void put_raw(unsigned n, const Manifest& manifest) {
    auto body = encrypt_blob(key_, bytes_of(serialize_manifest(manifest)));
    ASSERT_TRUE(body);
    ASSERT_TRUE(put_object(*store_, manifest_shard_key(n), *body));
  }

  testing::S3TestServer server_;
  std::unique_ptr<R2Store> store_;
  MasterKey key_;
};

TEST_F(RemoteManifestOnMoto, NoShardIsNoManifestAndAnEmptyShardIsAnEmptyOne) {
  auto none = load_manifest(*store_, key_);
  ASSERT_TRUE(none) << none.error().display();
  EXPECT_FALSE(none->has_value());
  auto no_etags = head_manifest_shards(*store_);
  ASSERT_TRUE(no_etags);
  EXPECT_TRUE(no_etags->empty());

  // One existing shard is enough for a present manifest: the GETs of the seven others answer 404
  // and are skipped, and shard 3 adds no entries.
  put_shard(3, Manifest{});
  auto empty = load_manifest(*store_, key_);
  ASSERT_TRUE(empty);
  ASSERT_TRUE(empty->has_value());
  EXPECT_TRUE((*empty)->files.empty());
}

TEST_F(RemoteManifestOnMoto, ShardsRoundTripAndEveryEntryLandsInItsPathsShard) {
  Manifest manifest;
  for (const char* path : {"notes/a.md", "a.md", "feed/x.md", "notes/x", "projects/alpha/plan-2025.md",
                           "sparks/abcdef.md", "daily-logs/2025-01-02.md"})
    manifest.files[std::string("key-") + path] = entry(path, 'a');
  // Seven entries leave at least one of the eight shards empty, yet all eight objects are written,
  // which is why eight etags are expected below.
  for (unsigned n = 0; n < kManifestShardCount; ++n) put_shard(n, manifest);
  auto loaded = load_manifest(*store_, key_);
  ASSERT_TRUE(loaded) << loaded.error().display();
  ASSERT_TRUE(loaded->has_value());
  EXPECT_EQ(**loaded, manifest);

  // Each shard holds exactly its entries.
  for (unsigned n = 0; n < kManifestShardCount; ++n) {
    // The bodies are opened one by one because the merged read would hide an entry stored in the
    // wrong shard.
    auto body = get_object(*store_, manifest_shard_key(n));
    ASSERT_TRUE(body);
    auto plain = decrypt_blob(key_, *body);
    ASSERT_TRUE(plain);
    auto shard = manifest_from_json(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
    ASSERT_TRUE(shard);
    EXPECT_EQ(*shard, manifest_shard_entries(manifest, n)) << "shard " << n;
  }
  auto etags = head_manifest_shards(*store_);
  ASSERT_TRUE(etags);
  EXPECT_EQ(etags->size(), 8u);
  for (const auto& [key, etag] : *etags) EXPECT_FALSE(etag.empty()) << key;
}

TEST_F(RemoteManifestOnMoto, LaterShardWinsForOneKeyAndOnlyExistingShardsHaveEtags) {
  Manifest two, six;
  // The path belongs to shard 5, so neither copy lies in its own shard; order alone decides, and
  // shard 6, taken after shard 2, overwrites 'b' with 'c'.
  two.files["same-key"] = entry("notes/a.md", 'b');
  six.files["same-key"] = entry("notes/a.md", 'c');
  put_raw(2, two);
  put_raw(6, six);
  auto loaded = load_manifest(*store_, key_);
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(loaded->has_value());
  EXPECT_EQ((*loaded)->files.at("same-key"), six.files.at("same-key"));

  auto etags = head_manifest_shards(*store_);
  ASSERT_TRUE(etags);
  EXPECT_EQ(etags->size(), 2u);
  EXPECT_TRUE(etags->contains("manifests/m2"));
  EXPECT_TRUE(etags->contains("manifests/m6"));
}

// Read against a base, the bucket's manifest is told apart from the base exactly as a whole read would be, and the
// base with the shards held comes to what a whole read gives.
TEST_F(RemoteManifestOnMoto, ReadAgainstTheBaseItIsTheBaseOnlyWhenAWholeReadWouldEqualIt) {
  Manifest base;
  base.files["k1"] = entry("notes/a.md", 'a');
  base.files["k2"] = entry("notes/b.md", 'b');
  base.files["k3"] = entry("c.md", 'c');
  const auto with = [&](const std::function<void(Manifest&)>& change) {
    Manifest changed = base;
    change(changed);
    return changed;
  };
  const Manifest first_changed = with([](Manifest& m) { m.files["k1"] = entry("notes/a.md", 'x'); });
  // Shard number to what it holds, written whole (an entry in any shard, as a faulty or interrupted writer leaves).
  using Shards = std::map<unsigned, Manifest>;
  // All eight shards are present, empty ones included, so a lost entry shows as a shard read with
  // too few entries and not as a missing object.
  const auto in_their_shards = [](const Manifest& manifest) {
    Shards shards;
    for (unsigned n = 0; n < kManifestShardCount; ++n) shards[n] = manifest_shard_entries(manifest, n);
    return shards;
  };
  // The base in its shards, and shard `n` also listing `extra` (a copy left by a commit cut short).
  const auto with_extra_in = [&](unsigned n, const Manifest& extra) {
    Shards shards = in_their_shards(base);
    for (const auto& [map_key, e] : extra.files) shards[n].files.insert_or_assign(map_key, e);
    return shards;
  };
  Manifest changed_a;
  changed_a.files["k1"] = entry("notes/a.md", 'x');  // "notes/a.md" lies in shard 5
  struct Case {
    const char* name;
    Manifest against;
    Shards stored;
    bool same;
  };
  // The extra copies in shards 7 and 0 both leave shard 5 equal to the base while "k1" is also
  // kept from elsewhere. From 7 the copy comes later and 'x' stands, so the result differs; from 0
  // the base's entry in shard 5 is put back over 'x', so it is the same. A renamed key leaves its
  // shard's count unchanged and is caught by the key lookup. With "k3" missing, shards 1 and 6
  // list four entries but merge to two, against the base's three.
  const Case cases[] = {
      {"the base in its shards", base, in_their_shards(base), true},
      {"one entry changed", base, in_their_shards(first_changed), false},
      {"one entry fewer", base, in_their_shards(with([](Manifest& m) { m.files.erase("k3"); })), false},
      {"one entry more", base, in_their_shards(with([](Manifest& m) { m.files["k4"] = entry("d.md", 'd'); })), false},
      {"an entry under another key", base,
       in_their_shards(with([](Manifest& m) { m.files["k9"] = m.files.at("k1"), m.files.erase("k1"); })), false},
      {"a key in two shards, the later one as the base has it", base, Shards{{1, first_changed}, {6, base}}, true},
      {"a key in two shards, the later one changed", base, Shards{{1, base}, {6, first_changed}}, false},
      {"an entry listed twice and another missing", base,
       Shards{{1, with([](Manifest& m) { m.files.erase("k3"); })}, {6, with([](Manifest& m) { m.files.erase("k3"); })}},
       false},
      {"a changed copy of an entry in a later shard than its own", base, with_extra_in(7, changed_a), false},
      {"a changed copy of an entry in an earlier shard than its own", base, with_extra_in(0, changed_a), true},
      {"an empty base and an empty shard", Manifest{}, Shards{{4, Manifest{}}}, true},
      {"an empty base and entries", Manifest{}, in_their_shards(base), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own bucket, since those that store one or two shards need the other shard
    // keys to be absent.
    auto bucket = testing::create_bucket(server_, "against");
    ASSERT_TRUE(bucket) << bucket.error().display();
    const R2Store store = testing::store_on(server_, *bucket);
    for (const auto& [n, manifest] : c.stored) {
      auto body = encrypt_blob(key_, bytes_of(serialize_manifest(manifest)));
      ASSERT_TRUE(body);
      ASSERT_TRUE(put_object(store, manifest_shard_key(n), *body));
    }
    auto whole = load_manifest(store, key_);
    ASSERT_TRUE(whole) << whole.error().display();
    ASSERT_TRUE(whole->has_value());
    auto read = load_manifest_against(store, key_, c.against);
    ASSERT_TRUE(read) << read.error().display();
    ASSERT_TRUE(read->has_value());
    EXPECT_EQ((*read)->same_as_base, c.same);
    EXPECT_EQ(**whole == c.against, c.same);
    // The references point into `c.against` and `**read`, so they are copied out before `**read`
    // is moved from below. A failed emplace means that a key was told twice, as by a shard of the
    // base's and by `others`.
    Manifest by_reference;
    for (const ManifestEntryRef& ref : remote_entries(c.against, **read))
      EXPECT_TRUE(by_reference.files.emplace(*ref.key, *ref.entry).second) << "listed twice: " << *ref.key;
    EXPECT_EQ(by_reference, **whole);
    EXPECT_EQ(whole_remote(c.against, std::move(**read)), **whole);
  }

  // Without a single shard object the result is absent, even against a base with entries; eight
  // empty shards would give a present, empty manifest.
  auto bucket = testing::create_bucket(server_, "against");
  ASSERT_TRUE(bucket);
  auto nothing = load_manifest_against(testing::store_on(server_, *bucket), key_, base);
  ASSERT_TRUE(nothing) << nothing.error().display();
  EXPECT_FALSE(nothing->has_value());
}

TEST_F(RemoteManifestOnMoto, ReadAgainstTheBaseOnlyTheShardsThatDifferAreHeld) {
  Manifest base;
  // The notes must put at least one entry in each shard: the last case expects all eight to
  // differ, and an empty stored shard counts as the base's where the base has nothing in it.
  for (int i = 0; i < 200; ++i) base.files["k" + std::to_string(i)] = entry("notes/n" + std::to_string(i) + ".md", 'a');
  const auto store_manifest = [&](const Manifest& manifest) {
    for (unsigned n = 0; n < kManifestShardCount; ++n) put_shard(n, manifest);
  };
  // The key changes but the path stays, so the removal and the addition fall into one shard, whose
  // entry count remains that of the base.
  Manifest edited = base;
  edited.files.erase("k7");
  edited.files["k7-new"] = entry("notes/n7.md", 'b');
  Manifest added = base;
  added.files["k-added"] = entry("ideas/new.md", 'c');
  const struct {
    const char* what;
    Manifest stored;
    std::vector<std::string> paths;  // whose shards differ
  } cases[] = {
      {"nothing changed", base, {}},
      {"one note edited", edited, {"notes/n7.md"}},
      {"one note edited and one added", [&] {
         Manifest both = edited;
         both.files["k-added"] = added.files.at("k-added");
         return both;
       }(), {"notes/n7.md", "ideas/new.md"}},
      {"everything gone", Manifest{}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store_manifest(c.stored);
    auto read = load_manifest_against(*store_, key_, base);
    ASSERT_TRUE(read) << read.error().display();
    ASSERT_TRUE(read->has_value());
    const RemoteManifest& remote = **read;
    std::set<unsigned> differing;
    for (const auto& path : c.paths) differing.insert(manifest_shard_index(path));
    if (c.stored.files.empty())
      for (unsigned n = 0; n < kManifestShardCount; ++n) differing.insert(n);
    // A differing shard is held whole, its unchanged entries included, so the expectation takes
    // all stored entries of that shard and not just the edited one.
    Manifest held;
    for (unsigned n = 0; n < kManifestShardCount; ++n) {
      EXPECT_EQ(remote.shard_is_base[n], !differing.contains(n)) << "shard " << n;
      if (differing.contains(n))
        for (auto& item : manifest_shard_entries(c.stored, n).files) held.files.insert(item);
    }
    EXPECT_EQ(remote.others, held);
    EXPECT_EQ(remote.same_as_base, c.paths.empty() && !c.stored.files.empty());
    EXPECT_EQ(whole_remote(base, remote), c.stored);
  }
}

TEST_F(RemoteManifestOnMoto, BrokenShardsFailTheWholeLoad) {
  // Even a shard without entries is stored as a sealed body, so the wrong key already fails on it.
  put_shard(0, Manifest{});
  MasterKey other;
  fill_random(other.span());
  auto wrong_key = load_manifest(*store_, other);
  ASSERT_FALSE(wrong_key);
  EXPECT_EQ(wrong_key.error().display(), "crypto: decryption failed \u2014 data corrupted or wrong key");

  // This body opens with the right key and fails only in the parser, after shard 0 was read
  // successfully; the error still replaces the whole result.
  auto sealed = encrypt_blob(key_, bytes_of("{\"files\":[}"));
  ASSERT_TRUE(sealed);
  ASSERT_TRUE(put_object(*store_, manifest_shard_key(5), *sealed));
  auto not_json = load_manifest(*store_, key_);
  ASSERT_FALSE(not_json);
  EXPECT_EQ(not_json.error().kind(), SyncError::Json);
}

}  // namespace
}  // namespace vault_sync
