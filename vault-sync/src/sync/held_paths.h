#pragma once
// Vault paths whose last synced state a pass leaves as it was: files and folders the scan could not read (their
// state is unknown, so they are neither uploaded nor taken as deleted), paths whose remote change could not be
// applied because something stands on their local way (a symbolic link, a folder, a file where a folder goes), and
// what stands there, with everything below it. The pass plans nothing for them and keeps their base entries, so the
// next pass looks at them again. Internal to one pass; not thread-safe.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "records/local_file_entry.h"
#include "records/manifest.h"

namespace vault_sync {

class HeldPaths {
 public:
  // Holds `path` ("/" form): a file, or a folder with everything below it.
  void hold(std::string path) { paths_.insert(std::move(path)); }
  bool empty() const { return paths_.empty(); }
  // Whether `path` is held: it equals a held path or lies below one. Costs a lookup per folder level of `path`,
  // however many paths are held.
  bool holds(std::string_view path) const;

  // `manifest` without the entries at held paths.
  Manifest without(const Manifest& manifest) const;
  // `files` without the files at held paths.
  std::vector<LocalFileEntry> without(std::vector<LocalFileEntry> files) const;
  // The base the next pass starts from: `next`, except that at held paths the entries of `base` stand as they were.
  Manifest keep_base(Manifest next, const Manifest& base) const;

 private:
  std::unordered_set<std::string> paths_;
};

}  // namespace vault_sync
