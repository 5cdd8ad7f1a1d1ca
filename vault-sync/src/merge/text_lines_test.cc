/*
 * Checks both directions of the line handling: split_lines cutting a text into lines, and
 * LineWriter joining lines into a text. Two helpers turn the views of a split into strings, one
 * per view, so that a table row can list both.
 */
#include "merge/text_lines.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

std::vector<std::string> wholes(std::string_view text) {
  std::vector<std::string> out;
  for (const TextLine& line : split_lines(text)) out.emplace_back(line.whole);
  return out;
}

std::vector<std::string> contents(std::string_view text) {
  std::vector<std::string> out;
  for (const TextLine& line : split_lines(text)) out.emplace_back(line.content);
  return out;
}

TEST(SplitLines, CutsAtEveryLineFeedAndKeepsTheTerminatorApart) {
  const struct {
    std::string text;
    std::vector<std::string> wholes;
    std::vector<std::string> contents;
  } cases[] = {
      {"", {}, {}},
      {"a", {"a"}, {"a"}},
      {"a\n", {"a\n"}, {"a"}},
      {"a\nb", {"a\n", "b"}, {"a", "b"}},
      {"\n\n", {"\n", "\n"}, {"", ""}},
      {"a\r\nb\r\n", {"a\r\n", "b\r\n"}, {"a", "b"}},
      // A carriage return without a line feed after it is part of the line.
      {"a\rb\n", {"a\rb\n"}, {"a\rb"}},
      {"a\r", {"a\r"}, {"a\r"}},
      {"a\r\r\n", {"a\r\r\n"}, {"a\r"}},
  };
  // Both views are checked per row, since a wrong cut and a wrongly removed terminator show up in
  // different lists.
  for (const auto& c : cases) {
    EXPECT_EQ(wholes(c.text), c.wholes) << c.text;
    EXPECT_EQ(contents(c.text), c.contents) << c.text;
  }
}

TEST(LineWriter, JoinsWithLineFeedsAndEndsWithoutOne) {
  LineWriter none;
  EXPECT_EQ(none.text(), "");

  LineWriter out;
  out.add("a");
  out.add("");
  // Prefix and line count as one line, so the three calls give a count of 3.
  out.add("-", "b");
  EXPECT_EQ(out.text(), "a\n\n-b");
  EXPECT_EQ(out.line_count(), 3u);

  LineWriter one_empty;
  one_empty.add("");
  // One empty line writes no characters, so its text equals that of an unused writer and only
  // line_count tells them apart.
  EXPECT_EQ(one_empty.text(), "");
  EXPECT_EQ(one_empty.line_count(), 1u);
}

}  // namespace
}  // namespace vault_sync
