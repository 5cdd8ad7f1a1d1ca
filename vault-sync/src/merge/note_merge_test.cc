/*
 * Checks the merge of whole notes, front matter and body together, against a table of exact
 * results. Each row goes through merge_markdown_note once, and its texts decide the path: with
 * front matter in all three and no text before a first key, keys and body are merged apart;
 * otherwise the whole texts are merged line by line. The last rows of the table cover that second
 * path. Since the results are compared byte for byte, they also pin down line ends, key order and
 * list style.
 */
#include "merge/note_merge.h"

#include <gtest/gtest.h>

#include <string>

namespace vault_sync {
namespace {

struct NoteCase {
  const char* name;
  std::string base;
  std::string local;
  std::string remote;
  // Matters where the two sides cannot both be kept under one key. With base "s: a", deleted
  // locally and changed to "s: R" remotely, true expects s gone and false expects "s: R". A list
  // against a plain value is settled the same way, the newer side's value being taken whole. Body
  // clashes ignore it: the clash row sets true and still expects both L and R inside the marked
  // block.
  bool local_newer;
  // For lists, the items are merged one by one: from a, b with c added locally, and a removed and
  // d added remotely, the result is b, c, d. Inline lists changed on both sides come out as block
  // lists, except that an empty result is written "[]": from [a, b], one side keeps only b and the
  // other only a, so both items are gone. Keys new on one side follow the base's keys, local
  // before remote, even when local put its key first.
  std::string merged;
};

TEST(MergeMarkdownNote, MergesTheTableOfCases) {
  // Whether a result ends with "\n" depends on the path and the body. With an empty body the
  // closing "---\n" is the end of the text, so its "\n" stays; a merged body ends without one. The
  // opening line picks the path: "---\r\n" still opens front matter and comes out as "---\n",
  // while "--- " with a blank does not, so that row is merged as plain lines and keeps its blank.
  const NoteCase cases[] = {
      {"nothing changed", "---\ntitle: a\n---\nbody\n", "---\ntitle: a\n---\nbody\n", "---\ntitle: a\n---\nbody\n",
       false, "---\ntitle: a\n---\nbody"},
      // Every "\r\n" becomes "\n", except that the last front-matter line keeps its "\r".
      {"crlf line ends", "---\r\ntitle: a\r\nstatus: x\r\n---\r\nbody\r\nmore\r\n",
       "---\r\ntitle: a\r\nstatus: x\r\n---\r\nbody\r\nmore\r\n", "---\r\ntitle: a\r\nstatus: x\r\n---\r\nbody\r\nmore\r\n",
       false, "---\ntitle: a\nstatus: x\r\n---\nbody\nmore"},
      {"key changed locally, body remotely", "---\ntitle: a\nstatus: new\n---\none\ntwo\n",
       "---\ntitle: a\nstatus: done\n---\none\ntwo\n", "---\ntitle: a\nstatus: new\n---\none\nTWO\n", false,
       "---\ntitle: a\nstatus: done\n---\none\nTWO"},
      {"keys added on each side", "---\ntitle: a\n---\n", "---\nlocal: 1\ntitle: a\n---\n",
       "---\ntitle: a\nremote: 2\n---\n", false, "---\ntitle: a\nlocal: 1\nremote: 2\n---\n"},
      {"key added alike on both sides", "---\ntitle: a\n---\n", "---\ntitle: a\nx: 1\n---\n",
       "---\ntitle: a\nx: 1\n---\n", true, "---\ntitle: a\nx: 1\n---\n"},
      {"key deleted remotely, unchanged locally", "---\ntitle: a\nstatus: x\n---\nb", "---\ntitle: a\nstatus: x\n---\nb",
       "---\ntitle: a\n---\nb", true, "---\ntitle: a\n---\nb"},
      {"key deleted locally, unchanged remotely", "---\ntitle: a\nstatus: x\n---\nb", "---\ntitle: a\n---\nb",
       "---\ntitle: a\nstatus: x\n---\nb", false, "---\ntitle: a\n---\nb"},
      {"plain value clash, local newer", "---\nstatus: a\n---\n", "---\nstatus: L\n---\n", "---\nstatus: R\n---\n",
       true, "---\nstatus: L\n---\n"},
      {"plain value clash, remote newer", "---\nstatus: a\n---\n", "---\nstatus: L\n---\n", "---\nstatus: R\n---\n",
       false, "---\nstatus: R\n---\n"},
      {"deleted locally, changed remotely, local newer", "---\nt: 1\ns: a\n---\n", "---\nt: 1\n---\n",
       "---\nt: 1\ns: R\n---\n", true, "---\nt: 1\n---\n"},
      {"deleted locally, changed remotely, remote newer", "---\nt: 1\ns: a\n---\n", "---\nt: 1\n---\n",
       "---\nt: 1\ns: R\n---\n", false, "---\nt: 1\ns: R\n---\n"},
      {"changed locally, deleted remotely, local newer", "---\nt: 1\ns: a\n---\n", "---\nt: 1\ns: L\n---\n",
       "---\nt: 1\n---\n", true, "---\nt: 1\ns: L\n---\n"},
      {"changed locally, deleted remotely, remote newer", "---\nt: 1\ns: a\n---\n", "---\nt: 1\ns: L\n---\n",
       "---\nt: 1\n---\n", false, "---\nt: 1\n---\n"},
      {"list items merged", "---\ntags:\n  - a\n  - b\n---\n", "---\ntags:\n  - a\n  - b\n  - c\n---\n",
       "---\ntags:\n  - b\n  - d\n---\n", false, "---\ntags:\n  - b\n  - c\n  - d\n---\n"},
      {"inline lists merged into a block list", "---\ntags: [a, b]\n---\n", "---\ntags: [a, b, c]\n---\n",
       "---\ntags: [b, d]\n---\n", true, "---\ntags:\n  - b\n  - c\n  - d\n---\n"},
      {"list added on both sides", "---\nt: 1\n---\n", "---\nt: 1\ntags: [a, b]\n---\n", "---\nt: 1\ntags: [b, c]\n---\n",
       true, "---\nt: 1\ntags:\n  - a\n  - b\n  - c\n---\n"},
      {"list emptied on both sides differently", "---\ntags: [a, b]\n---\n", "---\ntags: [b]\n---\n",
       "---\ntags: [a]\n---\n", true, "---\ntags: []\n---\n"},
      {"list against plain value", "---\ntags: [a]\n---\n", "---\ntags: [a, b]\n---\n", "---\ntags: none\n---\n",
       false, "---\ntags: none\n---\n"},
      // A nested value is not rebuilt from its item lines: the newer side's value stays whole.
      {"nested value changed on both sides", "---\nmeta:\n  - a\n  x: 1\n---\n", "---\nmeta:\n  - a\n  - b\n  x: 1\n---\n",
       "---\nmeta:\n  - c\n  x: 2\n---\n", true, "---\nmeta:\n  - a\n  - b\n  x: 1\n---\n"},
      {"repeated key taken once", "---\na: 1\na: 2\n---\n", "---\na: 1\na: 2\n---\n", "---\na: 1\na: 3\n---\n", false,
       "---\na: 1\n---\n"},
      {"every key removed", "---\na: 1\n---\nbody\n", "---\n---\nbody\n", "---\na: 1\n---\nbody\n", false,
       "---\n\n---\nbody"},
      {"continuation lines stay with their key", "---\nurl: x\nhttps://e.org/a\n# c\nt: 1\n---\n",
       "---\nurl: x\nhttps://e.org/b\n# c\nt: 1\n---\n", "---\nurl: x\nhttps://e.org/a\n# c\nt: 2\n---\n", false,
       "---\nurl: x\nhttps://e.org/b\n# c\nt: 2\n---\n"},
      {"body clash inside a note", "---\nt: 1\n---\na\nb\nc\n", "---\nt: 1\n---\na\nL\nc\n", "---\nt: 1\n---\na\nR\nc\n",
       true, "---\nt: 1\n---\na\n<<<<<<< local\nL\n=======\n-b\n-------\nR\n>>>>>>> remote\nc"},
      {"empty body added locally", "---\nt: 1\n---\n", "---\nt: 1\n---\nnew\ntext\n", "---\nt: 2\n---\n", false,
       "---\nt: 2\n---\nnew\ntext"},
      {"opening line ended by crlf", "---\r\na: 1\n---\nb\n", "---\r\na: 2\n---\nb\n", "---\r\na: 1\n---\nB\n", false,
       "---\na: 2\n---\nB"},
      // Without front matter in all three, the whole texts are merged line by line.
      {"no front matter anywhere", "a\nb\n", "a\nB\n", "a\nb\n", false, "a\nB"},
      {"front matter added on one side", "body\n", "---\nt: 1\n---\nbody\n", "body\nmore\n", false,
       "---\nt: 1\n---\nbody\nmore"},
      {"blank after the opening dashes", "--- \na: 1\n---\nb\n", "--- \na: 2\n---\nb\n", "--- \na: 1\n---\nB\n", false,
       "--- \na: 2\n---\nB"},
      {"empty texts", "", "", "", false, ""},
      {"empty base, note created on one side", "", "---\nt: 1\n---\nx\n", "", false, "---\nt: 1\n---\nx"},
      // A comment before the first key has no key to travel with; the line merge keeps it.
      {"text before the first key", "---\n# keep me\na: 1\n---\nb\n", "---\n# keep me\na: 2\n---\nb\n",
       "---\n# keep me\na: 1\n---\nB\n", false, "---\n# keep me\na: 2\n---\nB"},
  };
  for (const NoteCase& c : cases) {
    // The row's name is the only label in a failure message, so a new row needs a name of its own.
    EXPECT_EQ(merge_markdown_note(c.base, c.local, c.remote, c.local_newer), c.merged) << c.name;
  }
}

}  // namespace
}  // namespace vault_sync
