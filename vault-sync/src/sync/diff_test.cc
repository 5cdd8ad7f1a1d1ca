/*
 * Checks plan_sync, which compares scanned local files, a base manifest and a remote manifest, and
 * sorts the differences into uploads, downloads, deletions and conflicts. Small builders make the
 * inputs, and only_item reduces a plan to a single enum value so that the decision table can judge
 * whole plans at once. The later tests look inside the items instead: which path spelling, key,
 * hash and zone they carry, and how unusual inputs are settled. All inputs are values built in
 * memory, so no vault folder is touched.
 */
#include "sync/diff.h"

#include <gtest/gtest.h>

#include <optional>

#include "paths/vault_paths.h"

namespace vault_sync {
namespace {

// The hashes differ in their last character too, which lets the table test print a side as a, b or
// c with back().
const std::string kA = "sha256:" + std::string(64, 'a');
const std::string kB = "sha256:" + std::string(64, 'b');
const std::string kC = "sha256:" + std::string(64, 'c');
const UtcTime kEarlier = UtcTime{1'700'000'000, 123'456'789};

ManifestEntry entry(const std::string& path, const std::string& hash, std::uint32_t version = 1,
                    const std::string& device = "dev-1") {
  // The zone is derived from the path, so a test picks a zone by picking a folder.
  return ManifestEntry{path, zone_for_path(path), hash, kEarlier, device, version};
}

// The size is the same for all files, which leaves path and hash as the only differences between
// them.
LocalFileEntry file(const std::string& path, const std::string& hash) { return LocalFileEntry{path, hash, 10}; }

enum class Planned { Nothing, Upload, Download, LocalDelete, RemoteDelete, Conflict };

std::size_t item_count(const SyncPlan& plan) {
  return plan.uploads.size() + plan.downloads.size() + plan.local_deletes.size() + plan.remote_deletes.size() +
         plan.conflict_entries.size();
}

// Meant for plans of at most one item. With more, the EXPECT records a failure and the first
// non-empty list in this order is still returned. Conflict needs no check of its own: a non-zero
// count with the other four lists empty leaves nothing else.
Planned only_item(const SyncPlan& plan) {
  if (item_count(plan) == 0) return Planned::Nothing;
  EXPECT_EQ(item_count(plan), 1u);
  if (!plan.uploads.empty()) return Planned::Upload;
  if (!plan.downloads.empty()) return Planned::Download;
  if (!plan.local_deletes.empty()) return Planned::LocalDelete;
  if (!plan.remote_deletes.empty()) return Planned::RemoteDelete;
  return Planned::Conflict;
}

// Every combination of presence and hash equality of the local file (L), the base entry (B) and the remote entry
// (R) of one path: with an empty journal (all paths examined), with the journal naming the path, and with a journal
// naming only another path (the path is then examined only when a manifest side moved).
TEST(PlanSync, DecisionTableForOnePath) {
  struct Case {
    std::optional<std::string> l, b, r;
    Planned planned;
    // The result when a non-empty journal leaves the path out. It differs from `planned` in two
    // rows, the new file (only L) and the edited file whose base and remote agree: both uploads go
    // unnoticed. A local deletion is still found without the journal's help.
    Planned when_not_journalled;
  };
  const Case cases[] = {
      {kA, {}, {}, Planned::Upload, Planned::Nothing},
      {{}, {}, kA, Planned::Download, Planned::Download},
      {kA, kA, kA, Planned::Nothing, Planned::Nothing},
      {kB, kA, kA, Planned::Upload, Planned::Nothing},
      {kA, kA, kB, Planned::Download, Planned::Download},
      {kB, kA, kC, Planned::Conflict, Planned::Conflict},
      {kB, kA, kB, Planned::Conflict, Planned::Conflict},  // both changed to the same content
      {kA, {}, kA, Planned::Nothing, Planned::Nothing},
      {kA, {}, kB, Planned::Conflict, Planned::Conflict},
      {kA, kA, {}, Planned::LocalDelete, Planned::LocalDelete},
      {kB, kA, {}, Planned::Conflict, Planned::Conflict},
      {{}, kA, kA, Planned::RemoteDelete, Planned::RemoteDelete},
      {{}, kA, kB, Planned::Conflict, Planned::Conflict},
      {{}, kA, {}, Planned::Nothing, Planned::Nothing},
      {{}, {}, {}, Planned::Nothing, Planned::Nothing},
  };
  const std::string path = "notes/a.md";
  const std::unordered_set<std::string> journals[] = {{}, {path}, {"other.md"}};
  for (const std::unordered_set<std::string>& journal : journals) {
    for (const Case& c : cases) {
      std::vector<LocalFileEntry> local;
      Manifest base, remote;
      if (c.l) local.push_back(file(path, *c.l));
      // Base and remote store the path under different map keys, so a plan that paired entries by
      // key instead of by path would fail the table.
      if (c.b) base.files["base-key"] = entry(path, *c.b, 4);
      // A remote entry with the base's hash is the base entry itself; one with another hash was rewritten.
      if (c.r) remote.files["remote-key"] = c.b == c.r ? base.files["base-key"] : entry(path, *c.r, 7, "dev-2");
      SCOPED_TRACE(::testing::Message() << "L=" << c.l.value_or("-").back() << " B=" << c.b.value_or("-").back()
                                      << " R=" << c.r.value_or("-").back() << " journal size " << journal.size()
                                      << (journal.contains(path) ? " (names the path)" : ""));
      const SyncPlan plan = plan_sync(local, base, remote, journal);
      const bool examined_by_journal = journal.empty() || journal.contains(path);
      EXPECT_EQ(only_item(plan), examined_by_journal ? c.planned : c.when_not_journalled);
    }
  }
}

// Each path has one fate: feed/new.md is only local (upload), daily-logs/d.json only remote
// (download), notes/gone.md vanished locally while base and remote agree (remote deletion), and
// notes/both.md changed on both sides (conflict). notes/kept.md yields nothing, although the
// manifests spell it with a backslash.
TEST(PlanSync, ItemsCarryNormalisedPathsKeysEntriesAndZones) {
  const std::vector<LocalFileEntry> local = {file("feed/new.md", kA), file("notes/kept.md", kA),
                                             file("notes/both.md", kB)};
  Manifest base, remote;
  base.files["k-kept"] = entry("notes\\kept.md", kA, 2);
  base.files["k-gone"] = entry("notes/gone.md", kA, 3);
  base.files["k-both"] = entry("notes/both.md", kA, 5);
  remote.files["k-kept"] = base.files["k-kept"];
  // The base's entry under another key: the deletion has to name the key the remote manifest uses,
  // capitals included, and not the base's "k-gone".
  remote.files["K-Gone-As-Stored"] = base.files["k-gone"];
  remote.files["k-both-r"] = entry("notes/both.md", kC, 6, "dev-2");
  remote.files["k-down"] = entry("daily-logs\\d.json", kC, 9, "dev-2");

  const SyncPlan plan = plan_sync(local, base, remote, {});
  ASSERT_EQ(plan.uploads.size(), 1u);
  EXPECT_EQ(plan.uploads[0], (UploadItem{"feed/new.md", kA, Zone::AppendOnly}));
  ASSERT_EQ(plan.downloads.size(), 1u);
  EXPECT_EQ(plan.downloads[0].path, "daily-logs/d.json");
  EXPECT_EQ(plan.downloads[0].remote_key, "k-down");
  EXPECT_EQ(plan.downloads[0].content_hash, remote.files["k-down"].content_hash);
  EXPECT_EQ(plan.remote_deletes, std::vector<std::string>{"K-Gone-As-Stored"});
  EXPECT_TRUE(plan.local_deletes.empty());
  ASSERT_EQ(plan.conflict_entries.size(), 1u);
  EXPECT_EQ(plan.conflict_entries[0], (ConflictEntry{"notes/both.md", kB, "k-both-r", remote.files["k-both-r"]}));
}

// The base holds kA at version 3, the local file is kB and the remote manifest has no entry to
// report. The conflict therefore gets one modelled on the base, with its path, zone, hash and
// version.
TEST(PlanSync, RemoteDeletionAgainstLocalChangeSynthesisesTheRemoteEntry) {
  Manifest base;
  base.files["k"] = entry("sparks/s.md", kA, 3);
  // A lower bound for the synthesised time. The base entry carries kEarlier, which lies in the
  // past, so copying its time would fail the last check.
  const UtcTime before = UtcTime::now();
  const SyncPlan plan = plan_sync({file("sparks/s.md", kB)}, base, Manifest{}, {});
  ASSERT_EQ(plan.conflict_entries.size(), 1u);
  const ConflictEntry& c = plan.conflict_entries[0];
  EXPECT_EQ(c.path, "sparks/s.md");
  EXPECT_EQ(c.local_hash, kB);
  EXPECT_EQ(c.remote_key, "");
  EXPECT_EQ(c.remote_entry.path, "sparks/s.md");
  EXPECT_EQ(c.remote_entry.zone, Zone::AppendOnly);
  EXPECT_EQ(c.remote_entry.content_hash, kA);
  EXPECT_EQ(c.remote_entry.version, 3u);
  EXPECT_EQ(c.remote_entry.device_id, "");
  EXPECT_FALSE(c.remote_entry.modified < before);
}

// The base is kA and the remote moved on to kB, so the local deletion must not simply remove the
// remote edit. The conflict points at the remote's key "k2", not at the base's "k".
TEST(PlanSync, LocalDeletionAgainstRemoteChangeHasNoLocalHash) {
  Manifest base, remote;
  base.files["k"] = entry("a.md", kA);
  remote.files["k2"] = entry("a.md", kB, 2, "dev-2");
  const SyncPlan plan = plan_sync({}, base, remote, {"a.md"});
  ASSERT_EQ(plan.conflict_entries.size(), 1u);
  EXPECT_EQ(plan.conflict_entries[0].local_hash, "");
  EXPECT_EQ(plan.conflict_entries[0].remote_key, "k2");
}

TEST(PlanSync, EdgeInputs) {
  EXPECT_EQ(item_count(plan_sync({}, {}, {}, {})), 0u);
  // A journal may name a path that exists on no side; it yields no item.
  EXPECT_EQ(item_count(plan_sync({}, {}, {}, {"nowhere.md"})), 0u);

  // Two scanned files that differ only in separators: the later one takes part.
  const SyncPlan dup = plan_sync({file("n\\a.md", kA), file("n/a.md", kB)}, {}, {}, {});
  ASSERT_EQ(dup.uploads.size(), 1u);
  EXPECT_EQ(dup.uploads[0].local_hash, kB);

  // A new device whose journal lists every scanned path.
  Manifest remote;
  // The base is empty, so local and remote alone decide: same.md (kA on both sides) needs nothing,
  // differs.md (kB against kA) is a conflict, local-only.md goes up, and remote-only.md comes down
  // although the journal does not name it.
  remote.files["r1"] = entry("same.md", kA);
  remote.files["r2"] = entry("differs.md", kA);
  remote.files["r3"] = entry("remote-only.md", kA);
  const SyncPlan fresh = plan_sync({file("same.md", kA), file("differs.md", kB), file("local-only.md", kC)}, {},
                                   remote, {"same.md", "differs.md", "local-only.md"});
  ASSERT_EQ(fresh.uploads.size(), 1u);
  EXPECT_EQ(fresh.uploads[0].path, "local-only.md");
  ASSERT_EQ(fresh.downloads.size(), 1u);
  EXPECT_EQ(fresh.downloads[0].path, "remote-only.md");
  ASSERT_EQ(fresh.conflict_entries.size(), 1u);
  EXPECT_EQ(fresh.conflict_entries[0].path, "differs.md");
}

// The entries differ only in device id. With equal hashes that is no remote change, so the
// deletion goes through instead of becoming a conflict.
TEST(PlanSync, LocalDeletionWithRemoteMetadataOnlyChangeDeletesRemotely) {
  Manifest base, remote;
  base.files["k"] = entry("a.md", kA, 1, "dev-1");
  remote.files["k"] = entry("a.md", kA, 1, "dev-9");
  const SyncPlan plan = plan_sync({}, base, remote, {"x.md"});
  EXPECT_EQ(plan.remote_deletes, std::vector<std::string>{"k"});
}

}  // namespace
}  // namespace vault_sync
