#pragma once
// Reading the front matter of a markdown note closely enough to merge it key by key: where it ends, which lines
// open a key, and which values are plain lists of items. It is not a YAML parser; anything it does not
// recognise stays text and is carried whole.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vault_sync {

struct FrontMatterSplit {
  // The lines between the opening "---" and the closing "---", with the "\n"s at its end removed (a "\r" before
  // them stays).
  std::string_view front_matter;
  // Everything after the closing line and its terminator.
  std::string_view body;
};

// The front matter and the body of `text`, as views into it, or nothing when the text does not open with a
// line "---" (ended by "\n" or "\r\n") or has no closing line. The closing line is the first later line that is
// "---" once the "\r"s and "\n"s at its end are removed; blanks around the dashes make it an ordinary line.
std::optional<FrontMatterSplit> split_front_matter(std::string_view text);

// One key of the front matter: its key line and the continuation lines after it, joined with "\n".
struct FrontMatterEntry {
  std::string key;
  std::string block;

  friend bool operator==(const FrontMatterEntry&, const FrontMatterEntry&) = default;
};

// The entries of `front_matter` in order. A key line starts with none of space, tab, "#" and "-", and holds a ":"
// that ends the line or is followed by a space; its key is the text before that ":", untrimmed. Every other line
// (empty ones too) continues the entry above it. A key given twice gives two entries. Lines before the first key
// line belong to no entry (see `has_text_before_first_key`).
std::vector<FrontMatterEntry> parse_front_matter(std::string_view front_matter);

// Whether `front_matter` has a line with more than blanks before its first key line, text that
// `parse_front_matter` cannot file under any key.
bool has_text_before_first_key(std::string_view front_matter);

// The items of a list value, or nothing when `block` is not a plain list:
// - block form: nothing after the key's ":", then only item lines ("- " after any indent; each item is the rest
//   of its line, trimmed) and empty lines. A key line alone is the empty list.
// - inline form: "[" ... "]" after the ":"; the text between, trimmed, is cut at every "," and each piece,
//   trimmed, is an item (an empty piece too; "[]" is the empty list).
// A value that holds more than plain items (a nested mapping, an item with lines of its own, a quoted item that
// holds a ",", brackets or braces inside an inline list) is not a list, so that a merge never rebuilds it from
// part of its lines.
std::optional<std::vector<std::string>> parse_front_matter_list(std::string_view block);

}  // namespace vault_sync
