#include "sync/diff.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "paths/vault_paths.h"

namespace vault_sync {
namespace {

struct ManifestSide {
  const std::string* key = nullptr;
  const ManifestEntry* entry = nullptr;
};

std::string backslashes_to_slashes(std::string text) {
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

// Normalised path -> (map key, entry). When two entries share a normalised path the greater map key wins, so the
// choice does not depend on the map's iteration order.
std::unordered_map<std::string, ManifestSide> table_of(const Manifest& manifest) {
  std::unordered_map<std::string, ManifestSide> table;
  table.reserve(manifest.files.size());
  for (const auto& [key, entry] : manifest.files) {
    ManifestSide& side = table[backslashes_to_slashes(entry.path)];
    if (side.key == nullptr || *side.key < key) side = ManifestSide{&key, &entry};
  }
  return table;
}

template <class Table>
auto find_in(const Table& table, const std::string& path) -> const typename Table::mapped_type* {
  auto it = table.find(path);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace

SyncPlan plan_sync(const std::vector<LocalFileEntry>& local_files, const Manifest& base, const Manifest& remote,
                   const std::unordered_set<std::string>& journal) {
  std::unordered_map<std::string, const LocalFileEntry*> local;
  local.reserve(local_files.size());
  for (const LocalFileEntry& file : local_files) local[slash_form(file.path)] = &file;
  const auto base_table = table_of(base);
  const auto remote_table = table_of(remote);

  std::unordered_set<std::string> all_paths;
  all_paths.reserve(local.size() + base_table.size() + remote_table.size());
  for (const auto& [path, _] : local) all_paths.insert(path);
  for (const auto& [path, _] : base_table) all_paths.insert(path);
  for (const auto& [path, _] : remote_table) all_paths.insert(path);

  SyncPlan plan;
  std::unordered_set<std::string> examined;
  if (journal.empty()) {
    examined = all_paths;
  } else {
    examined.insert(journal.begin(), journal.end());
    for (const auto& [path, remote_side] : remote_table) {
      const ManifestSide* base_side = find_in(base_table, path);
      if (base_side == nullptr || !(*base_side->entry == *remote_side.entry)) examined.insert(path);
    }
    for (const auto& [path, _] : base_table) {
      if (!remote_table.contains(path) || !local.contains(path)) examined.insert(path);
    }
    for (const std::string& path : all_paths)
      if (!examined.contains(path)) ++plan.skipped_by_journal;
  }

  const UtcTime planned_at = UtcTime::now();
  for (const std::string& path : examined) {
    const LocalFileEntry* const* l = find_in(local, path);
    const ManifestSide* b = find_in(base_table, path);
    const ManifestSide* r = find_in(remote_table, path);
    const std::string* lh = l ? &(*l)->hash : nullptr;
    const std::string* bh = b ? &b->entry->content_hash : nullptr;
    const std::string* rh = r ? &r->entry->content_hash : nullptr;

    auto upload = [&] { plan.uploads.push_back(UploadItem{path, *lh, zone_for_path(path)}); };
    auto download = [&] { plan.downloads.push_back(DownloadItem{path, *r->key, *r->entry}); };
    auto conflict = [&] {
      ConflictEntry entry{path, lh ? *lh : std::string(), {}, {}};
      if (r) {
        entry.remote_key = *r->key;
        entry.remote_entry = *r->entry;
      } else {
        // The remote side deleted the path: stand in for its entry with what the base knew.
        entry.remote_entry = ManifestEntry{path, zone_for_path(path), *bh, planned_at, std::string(),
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
      if (*lh == *bh) plan.local_deletes.push_back(path);
      else conflict();
    } else if (!lh && bh && rh) {
      if (*rh == *bh) plan.remote_deletes.push_back(*r->key);
      else conflict();
    }
    // Base alone, or a journal path found nowhere: nothing.
  }
  return plan;
}

}  // namespace vault_sync
