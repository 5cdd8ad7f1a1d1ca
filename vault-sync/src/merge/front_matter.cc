/*
 * Cuts a note into front matter and body, cuts the front matter into keyed blocks of lines, and
 * reads a block as a list when it holds nothing but plain items. One test, key_of, decides what
 * opens a key for both the entry parser and the check for leading text, so the two agree on where
 * the first entry starts. The list reader expects a block as the entry parser builds it, key line
 * first, and what follows the colon selects the block or the inline form.
 */
#include "merge/front_matter.h"

#include "merge/text_lines.h"

namespace vault_sync {
namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";

std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  // A character that is not blank is known to exist by now, so this search cannot return npos.
  const std::size_t last = text.find_last_not_of(kWhiteSpace);
  return text.substr(first, last - first + 1);
}

std::string_view trim_start(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// The key of a key line, or nothing for a continuation line.
std::optional<std::string_view> key_of(std::string_view line) {
  if (line.empty()) return std::nullopt;
  const char first = line.front();
  if (first == ' ' || first == '\t' || first == '#' || first == '-') return std::nullopt;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // The end-of-line test comes first and keeps the index in range. Only the first colon counts, so
  // "a:b: c" opens no key although its second colon is followed by a space.
  if (colon + 1 != line.size() && line[colon + 1] != ' ') return std::nullopt;
  return line.substr(0, colon);
}

bool is_quote(char c) { return c == '"' || c == '\''; }

// An inline item that can stand on an item line of its own as it is: unquoted text without brackets or braces
// (which would be a nested value cut apart at its commas), or one whole quoted text (a quoted text holding a ","
// is cut there and leaves pieces with a quote at one end only).
bool is_plain_inline_item(std::string_view item) {
  if (item.empty()) return true;
  const bool quoted_start = is_quote(item.front());
  const bool quoted_end = is_quote(item.back());
  // The size test rejects a lone quote, whose front and back are the same character.
  if (quoted_start || quoted_end) return item.size() >= 2 && item.front() == item.back() && quoted_start;
  return item.find_first_of("[]{}") == std::string_view::npos;
}

std::optional<std::vector<std::string>> parse_block_list(const std::vector<TextLine>& lines) {
  std::vector<std::string> items;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Only the start is trimmed: a full trim would turn "- ", an item with empty text, into "-",
    // and the whole list would be refused.
    const std::string_view indented = trim_start(lines[i].content);
    if (indented.starts_with("- ")) {
      items.emplace_back(trim(indented.substr(2)));
    } else if (!indented.empty()) {
      // A nested mapping, an item with lines of its own, a comment: more than a list of items.
      return std::nullopt;
    }
  }
  return items;
}

std::optional<std::vector<std::string>> parse_inline_list(std::string_view value) {
  const std::string_view inner = trim(value.substr(1, value.size() - 2));
  std::vector<std::string> items;
  // The loop below adds a piece before it looks for the end, so without this return "[]" would
  // give one empty item.
  if (inner.empty()) return items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = inner.find(',', start);
    // For "a, b ,c" the commas are at 1 and 5, so the pieces start at 0, 2 and 6. After a trailing
    // comma, start equals the size of inner, which substr accepts, and the last item is empty.
    const std::string_view item = trim(inner.substr(start, comma == std::string_view::npos ? inner.npos : comma - start));
    if (!is_plain_inline_item(item)) return std::nullopt;
    items.emplace_back(item);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return items;
}

}  // namespace

std::optional<FrontMatterSplit> split_front_matter(std::string_view text) {
  if (text.size() < 4) return std::nullopt;
  std::string_view rest;
  if (text.starts_with("---\n")) {
    rest = text.substr(4);
  } else if (text.starts_with("---\r\n")) {
    rest = text.substr(5);
  } else {
    return std::nullopt;
  }
  // Counts the bytes of the lines passed, terminators included. With "title: a\n---\nbody\n" the
  // closing line starts at 9 and the body at 9 + 4 = 13.
  std::size_t offset = 0;
  for (const TextLine& line : split_lines(rest)) {
    std::string_view bare = line.whole;
    while (!bare.empty() && (bare.back() == '\r' || bare.back() == '\n')) bare.remove_suffix(1);
    if (bare == "---") {
      std::string_view front_matter = rest.substr(0, offset);
      while (!front_matter.empty() && front_matter.back() == '\n') front_matter.remove_suffix(1);
      return FrontMatterSplit{front_matter, rest.substr(offset + line.whole.size())};
    }
    offset += line.whole.size();
  }
  return std::nullopt;
}

std::vector<FrontMatterEntry> parse_front_matter(std::string_view front_matter) {
  std::vector<FrontMatterEntry> entries;
  for (const TextLine& line : split_lines(front_matter)) {
    if (const auto key = key_of(line.content)) {
      entries.push_back({std::string(*key), std::string(line.content)});
    } else if (!entries.empty()) {
      entries.back().block += '\n';
      entries.back().block += line.content;
    }
  }
  return entries;
}

bool has_text_before_first_key(std::string_view front_matter) {
  for (const TextLine& line : split_lines(front_matter)) {
    // Reaching a key ends the search, so comments further down do not count.
    if (key_of(line.content)) return false;
    if (!trim(line.content).empty()) return true;
  }
  return false;
}

std::optional<std::vector<std::string>> parse_front_matter_list(std::string_view block) {
  const std::vector<TextLine> lines = split_lines(block);
  if (lines.empty()) return std::nullopt;
  const std::string_view first = lines.front().content;
  // key_of accepts a key line on its first colon, so the same search finds the end of the key
  // here.
  const std::size_t colon = first.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view value = trim(first.substr(colon + 1));
  if (value.empty()) return parse_block_list(lines);
  // parse_inline_list strips one character from each end without looking, so both brackets must be
  // confirmed here.
  if (value.size() >= 2 && value.front() == '[' && value.back() == ']') return parse_inline_list(value);
  return std::nullopt;
}

}  // namespace vault_sync
