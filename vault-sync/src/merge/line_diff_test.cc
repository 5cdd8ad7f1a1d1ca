#include "merge/line_diff.h"

#include <gtest/gtest.h>

#include <string>

namespace vault_sync {
namespace {

using Ops = std::vector<DiffOp>;

Ops diff(std::string_view old_text, std::string_view new_text) {
  return diff_lines(split_lines(old_text), split_lines(new_text));
}

DiffOp op(DiffOp::Kind kind, std::size_t ob, std::size_t oe, std::size_t nb, std::size_t ne) {
  return {kind, {ob, oe}, {nb, ne}};
}

TEST(DiffLines, GivesOneOperationPerRun) {
  const struct {
    std::string old_text;
    std::string new_text;
    Ops ops;
  } cases[] = {
      {"", "", {}},
      {"a\nb\n", "a\nb\n", {op(DiffOp::Equal, 0, 2, 0, 2)}},
      {"", "a\nb\n", {op(DiffOp::Insert, 0, 0, 0, 2)}},
      {"a\nb\n", "", {op(DiffOp::Delete, 0, 2, 0, 0)}},
      {"a\nb\nc\n", "a\nc\n", {op(DiffOp::Equal, 0, 1, 0, 1), op(DiffOp::Delete, 1, 2, 1, 1), op(DiffOp::Equal, 2, 3, 1, 2)}},
      {"a\nc\n", "a\nb\nc\n", {op(DiffOp::Equal, 0, 1, 0, 1), op(DiffOp::Insert, 1, 1, 1, 2), op(DiffOp::Equal, 1, 2, 2, 3)}},
      // Deletions and insertions between two equal runs are one replacement.
      {"a\nb\nc\nd\n", "a\nX\nY\nZ\nd\n",
       {op(DiffOp::Equal, 0, 1, 0, 1), op(DiffOp::Replace, 1, 3, 1, 4), op(DiffOp::Equal, 3, 4, 4, 5)}},
      // The terminator is part of the line: a last line without "\n" is not the same line with one.
      {"a\nb", "a\nb\n", {op(DiffOp::Equal, 0, 1, 0, 1), op(DiffOp::Replace, 1, 2, 1, 2)}},
      {"a\r\n", "a\n", {op(DiffOp::Replace, 0, 1, 0, 1)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(diff(c.old_text, c.new_text), c.ops) << c.old_text << " -> " << c.new_text;
  }
}

// Whatever alignment the differ picks, its operations must rebuild the new list from the old one and cover
// both without gaps, with an equal run between any two changes.
TEST(DiffLines, OperationsCoverBothListsAndRebuildTheNewOne) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\nb\na\nb\na\n", "b\na\nb\n"},
      {"x\nx\nx\n", "x\ny\nx\ny\nx\n"},
      {"a\nb\nc\nd\ne\nf\n", "f\ne\nd\nc\nb\na\n"},
      {"1\n2\n3\n", "4\n5\n"},
  };
  for (const auto& [old_text, new_text] : cases) {
    const auto old_lines = split_lines(old_text);
    const auto new_lines = split_lines(new_text);
    const Ops ops = diff_lines(old_lines, new_lines);
    std::size_t old_pos = 0, new_pos = 0;
    std::string rebuilt;
    for (std::size_t i = 0; i < ops.size(); ++i) {
      const DiffOp& o = ops[i];
      EXPECT_EQ(o.old_range.begin, old_pos);
      EXPECT_EQ(o.new_range.begin, new_pos);
      if (i > 0 && o.kind != DiffOp::Equal) {
        EXPECT_EQ(ops[i - 1].kind, DiffOp::Equal);
      }
      if (o.kind == DiffOp::Equal) {
        ASSERT_EQ(o.old_range.size(), o.new_range.size());
        for (std::size_t k = 0; k < o.old_range.size(); ++k) {
          EXPECT_EQ(old_lines[o.old_range.begin + k].whole, new_lines[o.new_range.begin + k].whole);
        }
      }
      for (std::size_t k = o.new_range.begin; k < o.new_range.end; ++k) rebuilt += new_lines[k].whole;
      old_pos = o.old_range.end;
      new_pos = o.new_range.end;
    }
    EXPECT_EQ(old_pos, old_lines.size());
    EXPECT_EQ(new_pos, new_lines.size());
    EXPECT_EQ(rebuilt, new_text);
  }
}

}  // namespace
}  // namespace vault_sync
