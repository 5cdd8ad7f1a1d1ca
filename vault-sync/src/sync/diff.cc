#include "sync/diff.h"

#include <algorithm>
#include <deque>
#include <string_view>

#include "paths/vault_paths.h"

namespace vault_sync {
namespace {

// One view's entries sorted by normalised path, one per path: the three views are walked side by side in path
// order, so planning holds three arrays of references instead of a table of copied paths per view.
struct LocalSide {
  std::string_view path;
  const LocalFileEntry* file;
};
struct ManifestSide {
  std::string_view path;
  const std::string* key;
  const ManifestEntry* entry;
};

// The scan's files by normalised path; of two files with one normalised path the later in scan order stays.
std::vector<LocalSide> sorted_local(const std::vector<LocalFileEntry>& files, std::deque<std::string>& copies) {
  std::vector<LocalSide> sides;
  sides.reserve(files.size());
  for (const LocalFileEntry& file : files) sides.push_back({slash_form_view(file.path, copies), &file});
  std::stable_sort(sides.begin(), sides.end(), [](const LocalSide& a, const LocalSide& b) { return a.path < b.path; });
  // Keep the last of each run of equal paths.
  std::vector<LocalSide> kept;
  kept.reserve(sides.size());
  for (std::size_t i = 0; i < sides.size(); ++i)
    if (i + 1 == sides.size() || sides[i + 1].path != sides[i].path) kept.push_back(sides[i]);
  return kept;
}

std::string_view normalised_entry_path(const std::string& path, std::deque<std::string>& copies) {
  if (path.find('\\') == std::string::npos) return path;
  std::string normalised = path;
  std::replace(normalised.begin(), normalised.end(), '\\', '/');
  return copies.emplace_back(std::move(normalised));
}

// A manifest's entries by normalised path; of two entries with one normalised path the greater map key stays, so
// the choice does not depend on the map's iteration order.
std::vector<ManifestSide> sorted_manifest(std::span<const ManifestEntryRef> entries, std::deque<std::string>& copies) {
  std::vector<ManifestSide> sides;
  sides.reserve(entries.size());
  for (const auto& [key, entry] : entries) sides.push_back({normalised_entry_path(entry->path, copies), key, entry});
  std::sort(sides.begin(), sides.end(), [](const ManifestSide& a, const ManifestSide& b) {
    return a.path != b.path ? a.path < b.path : *a.key < *b.key;
  });
  std::vector<ManifestSide> kept;
  kept.reserve(sides.size());
  for (std::size_t i = 0; i < sides.size(); ++i)
    if (i + 1 == sides.size() || sides[i + 1].path != sides[i].path) kept.push_back(sides[i]);
  return kept;
}

std::vector<ManifestEntryRef> entries_of(const Manifest& manifest) {
  std::vector<ManifestEntryRef> entries;
  entries.reserve(manifest.files.size());
  for (const auto& [key, entry] : manifest.files) entries.push_back({&key, &entry});
  return entries;
}

}  // namespace

SyncPlan plan_sync(const std::vector<LocalFileEntry>& local_files, const Manifest& base, const Manifest& remote,
                   const std::unordered_set<std::string>& journal) {
  return plan_sync_over(local_files, base, entries_of(remote), journal);
}

SyncPlan plan_sync_over(const std::vector<LocalFileEntry>& local_files, const Manifest& base,
                        std::span<const ManifestEntryRef> remote, const std::unordered_set<std::string>& journal) {
  std::deque<std::string> copies;
  const std::vector<LocalSide> local = sorted_local(local_files, copies);
  const std::vector<ManifestSide> base_sides = sorted_manifest(entries_of(base), copies);
  const std::vector<ManifestSide> remote_sides = sorted_manifest(remote, copies);

  SyncPlan plan;
  const UtcTime planned_at = UtcTime::now();
  std::size_t li = 0, bi = 0, ri = 0;
  while (li < local.size() || bi < base_sides.size() || ri < remote_sides.size()) {
    // The next path in order, and each view's entry at it.
    std::string_view path;
    bool found = false;
    const auto consider = [&](std::string_view candidate) {
      if (!found || candidate < path) path = candidate;
      found = true;
    };
    if (li < local.size()) consider(local[li].path);
    if (bi < base_sides.size()) consider(base_sides[bi].path);
    if (ri < remote_sides.size()) consider(remote_sides[ri].path);
    const LocalFileEntry* l = li < local.size() && local[li].path == path ? local[li++].file : nullptr;
    const ManifestSide* b = bi < base_sides.size() && base_sides[bi].path == path ? &base_sides[bi++] : nullptr;
    const ManifestSide* r = ri < remote_sides.size() && remote_sides[ri].path == path ? &remote_sides[ri++] : nullptr;

    // With a journal, only its paths, the remote entries that are new or differ from the base in any field, and
    // the base entries missing remotely or locally are examined.
    if (!journal.empty()) {
      const bool examined = journal.contains(std::string(path)) || (r && (!b || !(*b->entry == *r->entry))) ||
                            (b && (!r || !l));
      if (!examined) {
        ++plan.skipped_by_journal;
        continue;
      }
    }

    const std::string* lh = l ? &l->hash : nullptr;
    const std::string* bh = b ? &b->entry->content_hash : nullptr;
    const std::string* rh = r ? &r->entry->content_hash : nullptr;
    const std::string path_text(path);

    auto upload = [&] { plan.uploads.push_back(UploadItem{path_text, *lh, zone_for_path(path)}); };
    auto download = [&] { plan.downloads.push_back(DownloadItem{path_text, *r->key, r->entry->content_hash}); };
    auto conflict = [&] {
      ConflictEntry entry{path_text, lh ? *lh : std::string(), {}, {}};
      if (r) {
        entry.remote_key = *r->key;
        entry.remote_entry = *r->entry;
      } else {
        // The remote side deleted the path: stand in for its entry with what the base knew.
        entry.remote_entry = ManifestEntry{path_text, zone_for_path(path), *bh, planned_at, std::string(),
                                           b->entry->version};
      }
      plan.conflict_entries.push_back(std::move(entry));
    };

    if (lh && !bh && !rh) {
      upload();
    } else if (!lh && !bh && rh) {
      download();
    } else if (lh && bh && rh) {
      const bool local_same = *lh == *bh, remote_same = *rh == *bh;
      if (local_same && remote_same) continue;
      if (!local_same && remote_same) upload();
      else if (local_same && !remote_same) download();
      else conflict();  // both moved away from the base, even to the same content
    } else if (lh && !bh && rh) {
      if (*lh != *rh) conflict();
    } else if (lh && bh && !rh) {
      if (*lh == *bh) plan.local_deletes.push_back(path_text);
      else conflict();
    } else if (!lh && bh && rh) {
      if (*rh == *bh) plan.remote_deletes.push_back(*r->key);
      else conflict();
    }
    // Base alone: nothing.
  }
  // A vault's first pass lists every file once: its lists live through the whole pass, so they keep no room to grow.
  plan.uploads.shrink_to_fit();
  plan.downloads.shrink_to_fit();
  return plan;
}

}  // namespace vault_sync
