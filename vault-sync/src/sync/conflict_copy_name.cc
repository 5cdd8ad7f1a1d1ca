#include "sync/conflict_copy_name.h"

#include <algorithm>

#include "paths/conflict_copy_path.h"
#include "paths/vault_paths.h"

namespace vault_sync {
namespace {

bool is_label_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.';
}

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Puts ", n" before the parenthesis that closes "(conflict, label, date)" in the copy's file name. That
// parenthesis stands right before the extension's dot, or at the end of a name without extension (the sanitised
// label holds neither ")" nor " ", and the date holds no ".").
std::string numbered(const std::string& copy_path, unsigned n) {
  const std::size_t name_start = folder_of(copy_path).size();
  const std::size_t dot = copy_path.find_last_of('.');
  std::size_t close = std::string::npos;
  if (dot != std::string::npos && dot > name_start && copy_path[dot - 1] == ')') close = dot - 1;
  else if (!copy_path.empty() && copy_path.back() == ')') close = copy_path.size() - 1;
  if (close == std::string::npos || close < name_start) return std::string();
  return copy_path.substr(0, close) + ", " + std::to_string(n) + copy_path.substr(close);
}

// The copy path of `path` for the sanitised `label`, its stem cut at a character boundary as far as needed for the
// copy's file name, and its whole path, to leave `room` bytes free within the longest file name and vault path: a
// name or path near that length (in bytes, as a name of CJK characters soon is) would otherwise have no copy at
// all. Empty when even the stem's first character is too much.
std::string copy_path_leaving(const std::string& path, const std::string& label, std::size_t room) {
  std::string copy = slash_form(std::string_view(conflict_copy_path(path, label)));
  const std::size_t name_size = copy.size() - folder_of(copy).size();
  std::size_t excess = 0;
  if (name_size + room > kMaxPathComponentBytes) excess = name_size + room - kMaxPathComponentBytes;
  if (copy.size() + room > kMaxVaultPathBytes) excess = std::max(excess, copy.size() + room - kMaxVaultPathBytes);
  if (excess == 0) return copy;
  const std::string folder = folder_of(path);
  const std::string name = path.substr(folder.size());
  const std::size_t dot = name.rfind('.');
  const std::size_t stem_end = dot != std::string::npos && dot != 0 ? dot : name.size();
  if (excess >= stem_end) return std::string();
  std::size_t keep = stem_end - excess;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  if (keep == 0) return std::string();
  return slash_form(std::string_view(conflict_copy_path(folder + name.substr(0, keep) + name.substr(stem_end), label)));
}

}  // namespace

std::string sanitize_conflict_label(const std::string& label) {
  std::string clean;
  for (unsigned char c : label) {
    if (clean.size() == 64) break;
    clean.push_back(is_label_byte(c) ? static_cast<char>(c) : '_');
  }
  return clean;
}

std::string unique_conflict_copy_path(const std::string& path, const std::string& label,
                                      const std::function<bool(const std::string&)>& taken) {
  const std::string clean = sanitize_conflict_label(label);
  const auto safe = [&](const std::string& candidate) {
    return is_safe_relative_path(candidate) && folder_of(candidate) == folder_of(path);
  };
  const std::string first = copy_path_leaving(path, clean, 0);
  if (!safe(first)) return std::string();
  if (!taken(first)) return first;
  for (unsigned n = 2; n < 100000; ++n) {
    const std::string suffix = ", " + std::to_string(n);
    const std::string candidate = numbered(copy_path_leaving(path, clean, suffix.size()), n);
    if (!safe(candidate)) return std::string();
    if (!taken(candidate)) return candidate;
  }
  return std::string();
}

std::optional<std::string> original_of_conflict_copy(std::string_view path) {
  constexpr std::string_view kOpen = " (conflict, ";
  const std::size_t name_start = path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1;
  const std::string_view name = path.substr(name_start);
  const std::size_t open = name.rfind(kOpen);
  if (open == std::string_view::npos || open == 0) return std::nullopt;
  const std::size_t close = name.find(')', open);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view after = name.substr(close + 1);
  if (!after.empty() && (after.front() != '.' || after.size() == 1)) return std::nullopt;
  // "label, YYYY-MM-DD" or "label, YYYY-MM-DD, n"
  std::string_view inside = name.substr(open + kOpen.size(), close - open - kOpen.size());
  const auto all = [](std::string_view text, auto accepts) {
    for (const char c : text)
      if (!accepts(static_cast<unsigned char>(c))) return false;
    return true;
  };
  const auto is_digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  const std::size_t first_comma = inside.find(", ");
  if (first_comma == std::string_view::npos || first_comma == 0 ||
      !all(inside.substr(0, first_comma), is_label_byte))
    return std::nullopt;
  inside.remove_prefix(first_comma + 2);
  const std::string_view date = inside.substr(0, 10);
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !all(date.substr(0, 4), is_digit) ||
      !all(date.substr(5, 2), is_digit) || !all(date.substr(8, 2), is_digit))
    return std::nullopt;
  inside.remove_prefix(10);
  if (!inside.empty() && (!inside.starts_with(", ") || inside.size() == 2 || !all(inside.substr(2), is_digit)))
    return std::nullopt;
  return std::string(path.substr(0, name_start)) + std::string(name.substr(0, open)) + std::string(after);
}

}  // namespace vault_sync
