/*
 * Judges and rewrites vault paths purely as text. One splitter, which cuts at both kinds of slash,
 * feeds the zone choice and the canonical-path check. The scope test drives the two filters, one
 * over local entries and one over manifest entries. The slash form bridges local spelling and
 * manifest spelling when the two sides are compared.
 */
#include "paths/vault_paths.h"

#include <algorithm>
#include <unordered_set>

#include "records/utf8.h"

namespace vault_sync {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The loop runs one step past the end so that the last piece is pushed too. The result therefore
// holds at least one component: "" gives one empty piece, and "a/" gives "a" and "". The views
// point into `path`.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      out.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool is_drive_prefix(std::string_view component) {
  return component.size() >= 2 && component[1] == ':' &&
         ((component[0] >= 'A' && component[0] <= 'Z') || (component[0] >= 'a' && component[0] <= 'z'));
}

}  // namespace

std::string slash_form(std::string_view path) {
  std::string out = to_valid_utf8(path);
  // Replacing single bytes cannot damage a character, because UTF-8 uses the byte of "\" for
  // nothing else.
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string slash_form(const std::filesystem::path& path) { return slash_form(std::string_view(path.native())); }

std::string_view slash_form_view(std::string_view path, std::deque<std::string>& copies) {
  if (path.find('\\') == std::string_view::npos && is_valid_utf8(path)) return path;
  return copies.emplace_back(slash_form(path));
}

Zone zone_for_path(std::string_view path) {
  std::vector<std::string_view> names;
  for (const auto c : components(path)) {
    // ".." is skipped, not resolved: "x/../feed/a.md" yields x, feed, a.md and so is Mutable.
    if (c.empty() || c == "." || c == "..") continue;
    names.push_back(c);
    // The longest rule below looks at three names, so deeper ones cannot change the answer.
    if (names.size() == 3) break;
  }
  if (!names.empty() && (names[0] == "daily-logs" || names[0] == "sparks" || names[0] == "feed"))
    return Zone::AppendOnly;
  if (names.size() == 3 && names[0] == ".velmora" && names[1] == "content" && names[2] == "calendar")
    return Zone::AppendOnly;
  return Zone::Mutable;
}

bool is_safe_relative_path(std::string_view path) {
  if (path.empty() || path.size() > kMaxVaultPathBytes) return false;
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return false;
  const auto parts = components(path);
  // front() needs no emptiness check because components() returns at least one piece.
  if (is_drive_prefix(parts.front()) || parts.size() > kMaxVaultPathDepth) return false;
  return std::none_of(parts.begin(), parts.end(), [](std::string_view c) {
    return c.empty() || c == "." || c == ".." || c.size() > kMaxPathComponentBytes;
  });
}

bool is_in_sync_scope(std::string_view path, const std::vector<std::string>& scope) {
  return std::any_of(scope.begin(), scope.end(), [&](const std::string& s) {
    // The size comparison keeps the index in range, and the "/" test keeps "notes2/a.md" out of
    // the scope "notes".
    return path == s || (path.size() > s.size() && path.starts_with(s) && path[s.size()] == '/');
  });
}

bool base_path_missing_locally(const Manifest& manifest, const std::vector<LocalFileEntry>& local) {
  std::deque<std::string> copies;
  std::unordered_set<std::string_view> local_paths;
  local_paths.reserve(local.size());
  // The set holds views into `local` and `copies`, so both must outlive it.
  for (const auto& e : local) local_paths.insert(slash_form_view(e.path, copies));
  return std::any_of(manifest.files.begin(), manifest.files.end(),
                     [&](const auto& item) { return !local_paths.contains(item.second.path); });
}

std::vector<LocalFileEntry> keep_listed_entries(std::vector<LocalFileEntry> entries,
                                                const std::vector<std::string>& scope) {
  std::erase_if(entries, [&](const LocalFileEntry& e) { return !is_in_sync_scope(e.path, scope); });
  return entries;
}

void retain_listed_paths(Manifest& manifest, const std::vector<std::string>& scope) {
  // The entry's stored path decides, not its key in the map.
  std::erase_if(manifest.files, [&](const auto& item) { return !is_in_sync_scope(item.second.path, scope); });
}

}  // namespace vault_sync
