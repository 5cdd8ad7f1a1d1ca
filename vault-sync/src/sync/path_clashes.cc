#include "sync/path_clashes.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "paths/vault_paths.h"

namespace vault_sync {
namespace {

// Calls `visit` with every folder above `path` ("a" and "a/b" for "a/b/c"), from the top down, until it answers
// true.
template <class Visit>
void for_each_folder_above(std::string_view path, const Visit& visit) {
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1))
    if (visit(path.substr(0, slash))) return;
}

// The remote files the plan writes here.
std::unordered_set<std::string_view> incoming_files(const SyncPlan& plan) {
  std::unordered_set<std::string_view> incoming;
  for (const DownloadItem& item : plan.downloads) incoming.insert(item.path);
  for (const ConflictEntry& conflict : plan.conflict_entries)
    if (!conflict.remote_key.empty()) incoming.insert(conflict.path);
  return incoming;
}

}  // namespace

std::vector<PathClash> path_clashes(const SyncPlan& plan, const std::vector<LocalFileEntry>& local_files,
                                    std::span<const ManifestEntryRef> remote) {
  if (local_files.empty()) return {};
  // The remote files the plan writes here, and the folders above them.
  const std::unordered_set<std::string_view> incoming = incoming_files(plan);
  if (incoming.empty()) return {};
  std::unordered_set<std::string_view> folders_above;
  for (std::string_view path : incoming)
    for_each_folder_above(path, [&](std::string_view folder) {
      folders_above.insert(folder);
      return false;
    });

  // One walk over the local files finds both kinds: a local file below an incoming file, and a local file at a
  // folder of one. A file that the plan removes here is in nobody's way: it goes first (`clearing_removals`).
  const std::unordered_set<std::string_view> removed(plan.local_deletes.begin(), plan.local_deletes.end());
  std::deque<std::string> copies;
  std::unordered_set<std::string_view> folder_in_the_way;
  std::unordered_set<std::string_view> file_in_the_way;
  for (const LocalFileEntry& file : local_files) {
    const std::string_view path = slash_form_view(file.path, copies);
    if (removed.contains(path)) continue;
    if (folders_above.contains(path)) file_in_the_way.insert(path);
    for_each_folder_above(path, [&](std::string_view folder) {
      if (!incoming.contains(folder)) return false;
      folder_in_the_way.insert(folder);
      return true;
    });
  }
  if (folder_in_the_way.empty() && file_in_the_way.empty()) return {};

  // A file in the way that the bucket lists too is no clash of this kind.
  for (const auto& [_, entry] : remote) file_in_the_way.erase(entry->path);

  std::vector<PathClash> clashes;
  for (std::string_view path : incoming) {
    if (folder_in_the_way.contains(path)) {
      clashes.push_back({std::string(path), std::string(path), {WriteObstacle::Folder, std::string(path)}});
      continue;
    }
    for_each_folder_above(path, [&](std::string_view folder) {
      if (!file_in_the_way.contains(folder)) return false;
      clashes.push_back({std::string(folder), std::string(path), {WriteObstacle::NotAFolder, std::string(folder)}});
      return true;
    });
  }
  std::sort(clashes.begin(), clashes.end(),
            [](const PathClash& a, const PathClash& b) { return a.remote_path < b.remote_path; });
  return clashes;
}

std::unordered_set<std::string> ways_the_plan_clears(const SyncPlan& plan,
                                                    const std::vector<LocalFileEntry>& local_files) {
  std::unordered_set<std::string> cleared;
  if (plan.local_deletes.empty()) return cleared;
  const std::unordered_set<std::string_view> incoming = incoming_files(plan);
  if (incoming.empty()) return cleared;
  const std::unordered_set<std::string_view> removed(plan.local_deletes.begin(), plan.local_deletes.end());
  // A file the plan removes where an incoming file's folder goes.
  for (std::string_view path : incoming)
    for_each_folder_above(path, [&](std::string_view folder) {
      if (removed.contains(folder)) cleared.emplace(folder);
      return false;
    });
  // A folder where an incoming file goes, with at least one file that the plan removes and none that stays.
  std::deque<std::string> copies;
  std::unordered_set<std::string_view> emptied, kept;
  for (const LocalFileEntry& file : local_files) {
    const std::string_view path = slash_form_view(file.path, copies);
    for_each_folder_above(path, [&](std::string_view folder) {
      if (!incoming.contains(folder)) return false;
      (removed.contains(path) ? emptied : kept).insert(folder);
      return true;
    });
  }
  for (std::string_view folder : emptied)
    if (!kept.contains(folder)) cleared.emplace(folder);
  return cleared;
}

std::unordered_map<std::string, std::string> incoming_below_incoming(const SyncPlan& plan) {
  const std::unordered_set<std::string_view> incoming = incoming_files(plan);
  std::unordered_map<std::string, std::string> below;
  for (std::string_view path : incoming)
    for_each_folder_above(path, [&](std::string_view folder) {
      if (!incoming.contains(folder)) return false;
      below.emplace(path, folder);
      return true;
    });
  return below;
}

}  // namespace vault_sync
