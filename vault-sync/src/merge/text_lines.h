#pragma once
// Cutting a note's text into lines and writing lines back out, in the one form every device stores after a merge.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vault_sync {

// One line of a text, as views into that text (the text must outlive it).
struct TextLine {
  // The line without its terminator. A "\r" that is not followed by "\n" stays here.
  std::string_view content;
  // The line with its terminator: "\n", "\r\n", or nothing for a last line without "\n".
  std::string_view whole;
};

// Cuts `text` at every "\n". An empty text has no lines, and a text that ends with "\n" has no empty line after
// it. Never fails.
std::vector<TextLine> split_lines(std::string_view text);

// Builds a text from lines joined with "\n", with no "\n" after the last one. Writing line contents through it
// turns every terminator of the input, "\r\n" included, into "\n", and the text never ends with a "\n" of its own.
class LineWriter {
 public:
  void add(std::string_view line) {
    if (lines_ != 0) text_ += '\n';
    text_ += line;
    ++lines_;
  }
  // Adds `prefix` and `line` as one line.
  void add(std::string_view prefix, std::string_view line) {
    add(prefix);
    text_ += line;
  }
  void add_contents(const std::vector<TextLine>& lines, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) add(lines[i].content);
  }
  std::size_t line_count() const { return lines_; }
  const std::string& text() const& { return text_; }
  std::string text() && { return std::move(text_); }

 private:
  std::string text_;
  std::size_t lines_ = 0;
};

}  // namespace vault_sync
