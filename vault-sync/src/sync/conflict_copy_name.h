#pragma once
// Where a conflict copy goes. The label comes from another device's manifest entry, so it is reduced to a safe
// name part first, and a copy never replaces a file or entry that already holds that name.

#include <functional>
#include <string>

namespace vault_sync {

// Letters, digits, "-", "_" and "." stay; every other byte becomes "_"; at most 64 characters. A UUID text is
// returned unchanged.
std::string sanitize_conflict_label(const std::string& label);

// The copy path of `path` for the remote device `label`: "stem (conflict, label, YYYY-MM-DD).ext" in the same
// folder; while `taken` answers yes for a candidate, ", 2", ", 3", ... is added inside the parentheses after the
// date. The label is sanitised here. Returns the empty text when no safe name in the original's folder results.
std::string unique_conflict_copy_path(const std::string& path, const std::string& label,
                                      const std::function<bool(const std::string&)>& taken);

}  // namespace vault_sync
