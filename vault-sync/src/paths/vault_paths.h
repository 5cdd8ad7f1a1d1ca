#pragma once
// Rules about vault-relative paths shared by the state files, the scan, the planner and the sync pass. All are
// pure functions: no state, no disk access, no failure; safe on any thread.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/local_file_entry.h"
#include "records/manifest.h"

namespace vault_sync {

// The slash form in which local paths are compared with manifest paths: the text with ill-formed UTF-8
// replaced by U+FFFD and every "\" replaced by "/". Nothing else changes (case, ".", "..", repeated separators).
std::string slash_form(std::string_view path);
std::string slash_form(const std::filesystem::path& path);

// The slash form of `path` without a copy when its text already is its slash form (the usual case): a view of
// that text, or else of a copy appended to `copies` (whose elements never move). Valid while `path` and `copies`
// are.
std::string_view slash_form_view(std::string_view path, std::deque<std::string>& copies);

// AppendOnly when the first plain name component is "daily-logs", "sparks" or "feed", or the first three are
// ".velmora", "content", "calendar"; Mutable otherwise. Components split at "/" and "\"; empty, "." and ".."
// components are passed over; names are compared byte for byte.
Zone zone_for_path(std::string_view path);

// The longest name of one path component, and of a whole vault-relative path, in bytes.
inline constexpr std::size_t kMaxPathComponentBytes = 255;
inline constexpr std::size_t kMaxVaultPathBytes = 4096;
// The most components of a vault-relative path: folders nested deeper hold nothing that syncs. Far beyond any
// vault's folders, and still short of what the byte bound admits (2,048 one-letter components), so the walks over a
// vault keep few folders open at once; for paths of ordinary names the byte bound is met first.
inline constexpr std::size_t kMaxVaultPathDepth = 256;

// Whether `path` is a vault-relative path in its one canonical spelling, the only form in which a path from the
// bucket or the session queue is used: plain names joined by single "/", so that two different texts never name
// one file. Purely lexical. "\" separates components as "/" does, so a path holding one is another spelling and
// is refused. False for the empty path, a root or share (a leading separator), a drive prefix ("C:", "C:x"), an
// empty component ("a//b", a trailing "/"), a "." or ".." component, a component over kMaxPathComponentBytes, a
// path over kMaxVaultPathBytes or of more than kMaxVaultPathDepth components, or a NUL byte.
bool is_safe_relative_path(std::string_view path);

// True when `path` equals one of `scope` or begins with one of them followed by "/"; false for an empty list.
bool is_in_sync_scope(std::string_view path, const std::vector<std::string>& scope);

// True when some entry of `manifest` (by its own `path`, as stored) has no local file whose slash form equals
// it; false when every entry is found, and for an empty manifest.
bool base_path_missing_locally(const Manifest& manifest, const std::vector<LocalFileEntry>& local);

// The entries whose path text is in the scope, order kept.
std::vector<LocalFileEntry> keep_listed_entries(std::vector<LocalFileEntry> entries,
                                                const std::vector<std::string>& scope);

// Removes from `manifest` every entry whose own `path` is outside the scope.
void retain_listed_paths(Manifest& manifest, const std::vector<std::string>& scope);

}  // namespace vault_sync
