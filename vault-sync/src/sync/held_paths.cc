/*
 * Filters held paths, and whatever lies beneath them, out of manifests and file lists, and
 * restores their base entries in a next manifest. With no held paths, inputs come back unchanged.
 */
#include "sync/held_paths.h"

#include "paths/vault_paths.h"

namespace vault_sync {

// For "a/b/c.md" this looks up "a", "a/b" and then the whole path. Only whole components match, so
// holding "a/b" does not hold "a/bc.md".
bool HeldPaths::holds(std::string_view path) const {
  if (paths_.empty()) return false;
  // The path itself, and every folder above it (the text before each "/").
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1))
    if (paths_.contains(std::string(path.substr(0, slash)))) return true;
  return paths_.contains(std::string(path));
}

Manifest HeldPaths::without(const Manifest& manifest) const {
  if (paths_.empty()) return manifest;
  Manifest kept;
  for (const auto& [key, entry] : manifest.files)
    if (!holds(entry.path)) kept.files.emplace(key, entry);
  return kept;
}

std::vector<LocalFileEntry> HeldPaths::without(std::vector<LocalFileEntry> files) const {
  // holds splits at "/" only, so the scanned path is brought to slash form first.
  if (!paths_.empty()) std::erase_if(files, [&](const LocalFileEntry& file) { return holds(slash_form(std::string_view(file.path))); });
  return files;
}

Manifest HeldPaths::keep_base(Manifest next, const Manifest& base) const {
  if (paths_.empty()) return next;
  // Removing first also drops held paths the base lacks, and entries stored under a different key
  // than the base's.
  std::erase_if(next.files, [&](const auto& item) { return holds(item.second.path); });
  for (const auto& [key, entry] : base.files)
    if (holds(entry.path)) next.files.insert_or_assign(key, entry);
  return next;
}

}  // namespace vault_sync
