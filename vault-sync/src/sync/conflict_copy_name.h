#pragma once
// Where a conflict copy goes. The label comes from another device's manifest entry, so it is reduced to a safe
// name part first, and a copy never replaces a file or entry that already holds that name.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vault_sync {

// Letters, digits, "-", "_" and "." stay; every other byte becomes "_"; at most 64 characters. A UUID text is
// returned unchanged.
std::string sanitize_conflict_label(const std::string& label);

// The copy path of `path` for the remote device `label`: "stem (conflict, label, YYYY-MM-DD).ext" in the same
// folder; while `taken` answers yes for a candidate, ", 2", ", 3", ... is added inside the parentheses after the
// date. The label is sanitised here. Where the copy's file name or path would be longer than one may be, the stem
// is cut (at a character boundary) so that it fits. Returns the empty text when no safe name in the original's
// folder results (a path near the longest a vault path may be, an extension that leaves no room for the rest).
std::string unique_conflict_copy_path(const std::string& path, const std::string& label,
                                      const std::function<bool(const std::string&)>& taken);

// The path of the file whose conflict copy `path` is, read back from its name ("stem (conflict, label, YYYY-MM-DD)"
// with ", n" when numbered, then ".ext" when there is one): "stem.ext" in the same folder. None for any other name.
// For a copy whose stem was cut to fit, that is the cut stem's name, which names no file.
std::optional<std::string> original_of_conflict_copy(std::string_view path);

}  // namespace vault_sync
