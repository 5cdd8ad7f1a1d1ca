/*
 * Builds the name for a conflict copy beside the original: the path is split into parent and name,
 * the name into stem and extension, and label and date go between them. With label "mac" and date
 * text D, "notes/plan.md" becomes "notes/plan (conflict, mac, D).md".
 */
#include "paths/conflict_copy_path.h"

#include <optional>

#include "records/utf8.h"

namespace vault_sync {
namespace {

struct SplitPath {
  std::string parent;                   // without trailing separators; "/" for the root
  // Views the caller's path, which must outlive this struct.
  std::optional<std::string_view> name; // none when the path ends in ".." or has no components
};

// Splits at "/" the way path libraries do: repeated separators and "." components after the first collapse.
SplitPath split(std::string_view path) {
  std::size_t end = path.size();
  // Drop trailing separators and "." components.
  while (true) {
    while (end > 0 && path[end - 1] == '/') --end;
    // Drops the dot only; the next round takes the slash, so "a/b/./" ends as "a/b".
    if (end >= 2 && path[end - 1] == '.' && path[end - 2] == '/') {
      end -= 1;
      continue;
    }
    break;
  }
  const std::string_view trimmed = path.substr(0, end);
  const std::size_t slash = trimmed.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  SplitPath out;
  std::string_view parent = slash == std::string_view::npos ? std::string_view() : trimmed.substr(0, slash + 1);
  while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
  out.parent = std::string(parent);
  if (!last.empty() && last != ".." && last != ".") out.name = last;
  return out;
}

}  // namespace

std::string conflict_copy_path(std::string_view path, std::string_view label) {
  return conflict_copy_path(path, label, UtcTime::now());
}

std::string conflict_copy_path(std::string_view path, std::string_view label, UtcTime now) {
  const std::string date = format_utc_date(now);
  const SplitPath split_path = split(path);
  // Stands in when the path has no usable name or its stem is not valid UTF-8.
  std::string stem = "conflict";
  std::optional<std::string_view> extension;
  if (split_path.name) {
    const std::string_view name = *split_path.name;
    const std::size_t dot = name.rfind('.');
    std::string_view raw_stem = name;
    // A leading dot starts no extension: ".env" is all stem, while "a.tar.gz" splits into "a.tar"
    // and "gz".
    if (dot != std::string_view::npos && dot != 0) {
      raw_stem = name.substr(0, dot);
      extension = name.substr(dot + 1);
    }
    if (is_valid_utf8(raw_stem)) stem = std::string(raw_stem);
    if (extension && !is_valid_utf8(*extension)) extension.reset();
  }
  std::string file = stem + " (conflict, " + std::string(label) + ", " + date + ")";
  if (extension) file += "." + std::string(*extension);
  if (split_path.parent.empty()) return file;
  // Only the root keeps its slash, and this avoids "//file".
  if (split_path.parent.back() == '/') return split_path.parent + file;
  return split_path.parent + "/" + file;
}

}  // namespace vault_sync
