/*
 * Runs the three-way line merge over hand-written texts and compares each result, byte for byte,
 * with the one expected. One table holds the rows and one loop feeds them to merge_note_body; no
 * row depends on another, so rows can be added or moved freely. A clash is expected as marked text
 * inside the result, not as an error.
 */
#include "merge/note_body_merge.h"

#include <gtest/gtest.h>

#include <string>

namespace vault_sync {
namespace {

struct BodyCase {
  const char* name;
  // Base lines that a clash replaces are expected between "=======" and "-------", each behind a
  // "-": b changed to L and to R gives L, then "-b", then R. Two insertions at one point replace
  // no base line, so there those two markers follow each other directly.
  std::string base;
  std::string local;
  std::string remote;
  // Has no final "\n" even where the inputs do: "a\nb\nc\n" unchanged is expected as "a\nb\nc".
  std::string merged;
};

TEST(MergeNoteBody, MergesTheTableOfCases) {
  // One untouched line between two changes is enough to keep them apart: with b changed locally
  // and d remotely, c separates them and both are taken. With c changed locally and d remotely
  // nothing separates them, so they form one clash over c and d.
  const BodyCase cases[] = {
      {"nothing changed", "a\nb\nc\n", "a\nb\nc\n", "a\nb\nc\n", "a\nb\nc"},
      {"local change", "a\nb\nc\n", "a\nB\nc\n", "a\nb\nc\n", "a\nB\nc"},
      {"remote change", "a\nb\nc\n", "a\nb\nc\n", "a\nb\nC\n", "a\nb\nC"},
      {"changes apart", "a\nb\nc\nd\ne\n", "a\nB\nc\nd\ne\n", "a\nb\nc\nD\ne\n", "a\nB\nc\nD\ne"},
      {"identical change", "a\nb\nc\n", "a\nX\nc\n", "a\nX\nc\n", "a\nX\nc"},
      {"identical deletion", "a\nb\nc\n", "a\nc\n", "a\nc\n", "a\nc"},
      {"identical insertion", "a\nb\n", "a\nX\nb\n", "a\nX\nb\n", "a\nX\nb"},
      // Equal lines that stand for different base lines: taking them once would lose one of c and d.
      {"same new line for neighbouring lines", "a\nb\nc\nd\ne\n", "a\nb\nX\nd\ne\n", "a\nb\nc\nX\ne\n",
       "a\nb\n<<<<<<< local\nX\n=======\n-c\n-d\n-------\nX\n>>>>>>> remote\ne"},
      {"adjacent changes", "a\nb\nc\nd\ne\n", "a\nb\nL\nd\ne\n", "a\nb\nc\nR\ne\n",
       "a\nb\n<<<<<<< local\nL\n=======\n-c\n-d\n-------\nR\n>>>>>>> remote\ne"},
      {"overlapping changes", "a\nb\nc\nd\ne\n", "a\nL\nd\ne\n", "a\nb\nR\ne\n",
       "a\n<<<<<<< local\nL\n=======\n-b\n-c\n-d\n-------\nR\n>>>>>>> remote\ne"},
      {"same line changed differently", "a\nb\nc\n", "a\nL\nc\n", "a\nR\nc\n",
       "a\n<<<<<<< local\nL\n=======\n-b\n-------\nR\n>>>>>>> remote\nc"},
      {"insertions at the same point", "a\nb\n", "a\nL\nb\n", "a\nR\nb\n",
       "a\n<<<<<<< local\nL\n=======\n-------\nR\n>>>>>>> remote\nb"},
      {"insertions at the end", "a\n", "a\nL\n", "a\nR\n", "a\n<<<<<<< local\nL\n=======\n-------\nR\n>>>>>>> remote"},
      {"deletion against edit", "a\nb\nc\n", "a\nc\n", "a\nB\nc\n",
       "a\n<<<<<<< local\n=======\n-b\n-------\nB\n>>>>>>> remote\nc"},
      // An insertion that touches a change of the other side joins it.
      {"insertion touching an edit", "a\nb\nc\n", "a\nL\nb\nc\n", "a\nB\nc\n",
       "a\n<<<<<<< local\nL\n=======\n-b\n-------\nB\n>>>>>>> remote\nc"},
      {"empty everywhere", "", "", "", ""},
      {"empty base, lines added locally", "", "x\ny\n", "", "x\ny"},
      {"empty base, lines added remotely", "", "", "x\n", "x"},
      {"empty base, different lines added", "", "x\n", "y\n", "<<<<<<< local\nx\n=======\n-------\ny\n>>>>>>> remote"},
      {"emptied locally", "a\nb\n", "", "a\nb\n", ""},
      {"line appended after a last line without newline", "a\nb", "a\nb\nc", "a\nb", "a\nb\nc"},
      // The final "\n" is part of the last line, so dropping it is a change of that line.
      {"final newline dropped against an edit", "a\nb\n", "a\nb", "a\nB\n",
       "a\n<<<<<<< local\nb\n=======\n-b\n-------\nB\n>>>>>>> remote"},
      {"final newline dropped on both sides", "a\nb\n", "a\nb", "a\nb", "a\nb"},
      {"crlf line ends come out as newlines", "a\r\nb\r\n", "a\r\nB\r\n", "a\r\nb\r\n", "a\nB"},
      {"lone carriage return stays in its line", "a\rb\nc\n", "a\rb\nc\n", "a\rb\nC\n", "a\rb\nC"},
  };
  for (const BodyCase& c : cases) {
    // EXPECT_EQ goes on after a mismatch, so one run reports every failing row, each by its name.
    EXPECT_EQ(merge_note_body(c.base, c.local, c.remote), c.merged) << c.name;
  }
}

}  // namespace
}  // namespace vault_sync
