// Properties of the line merge over generated texts.
#if __has_include(<rapidcheck/gtest.h>)

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "merge/note_body_merge.h"
#include "merge/text_lines.h"

namespace vault_sync {
namespace {

// The same generated cases on every run, so a failure shows up every time; RC_PARAMS set by hand still rules.
const bool kFixedSeed = [] { return setenv("RC_PARAMS", "seed=20261216", /*overwrite=*/0) == 0; }();

// A text from a few line contents, so that generated texts repeat and share lines, with either line end and
// with or without a final terminator.
rc::Gen<std::string> gen_text() {
  return rc::gen::exec([] {
    const auto lines = *rc::gen::container<std::vector<std::string>>(
        rc::gen::element<std::string>("a", "b", "c", "", "x y", "a\rb", "---"));
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      text += lines[i];
      const bool last = i + 1 == lines.size();
      if (!last || *rc::gen::arbitrary<bool>()) text += *rc::gen::element<std::string>("\n", "\r\n");
    }
    return text;
  });
}

// The text in the form a merge writes: line contents joined with "\n", no final "\n".
std::string output_form(std::string_view text) {
  LineWriter out;
  for (const TextLine& line : split_lines(text)) out.add(line.content);
  return std::move(out).text();
}

RC_GTEST_PROP(MergeNoteBodyProperties, NothingChangedGivesTheBase, ()) {
  const std::string base = *gen_text();
  RC_ASSERT(merge_note_body(base, base, base) == output_form(base));
}

RC_GTEST_PROP(MergeNoteBodyProperties, OnlyLocalChangedGivesLocal, ()) {
  const std::string base = *gen_text();
  const std::string local = *gen_text();
  RC_ASSERT(merge_note_body(base, local, base) == output_form(local));
}

RC_GTEST_PROP(MergeNoteBodyProperties, OnlyRemoteChangedGivesRemote, ()) {
  const std::string base = *gen_text();
  const std::string remote = *gen_text();
  RC_ASSERT(merge_note_body(base, base, remote) == output_form(remote));
}

RC_GTEST_PROP(MergeNoteBodyProperties, BothChangedAlikeGivesThatChange, ()) {
  const std::string base = *gen_text();
  const std::string both = *gen_text();
  RC_ASSERT(merge_note_body(base, both, both) == output_form(both));
}

// One side's edit of a base of distinct lines, with every new line distinct too, so that the differ can only
// align the lines the side kept.
struct SideEdit {
  std::string text;
  std::vector<bool> kept;  // per base line
};

SideEdit edit_side(const std::vector<std::string>& base, const std::string& tag) {
  SideEdit edit{{}, std::vector<bool>(base.size(), false)};
  int fresh = 0;
  auto add_fresh = [&](int count) {
    for (int k = 0; k < count; ++k) edit.text += tag + std::to_string(fresh++) + "\n";
  };
  for (std::size_t i = 0; i <= base.size(); ++i) {
    if (*rc::gen::inRange(0, 5) == 0) add_fresh(*rc::gen::inRange(1, 3));  // insertion before line i (or at end)
    if (i == base.size()) break;
    switch (*rc::gen::inRange(0, 6)) {
      case 0: break;                                           // deleted
      case 1: add_fresh(*rc::gen::inRange(1, 3)); break;       // replaced
      default: edit.text += base[i] + "\n"; edit.kept[i] = true;  // kept
    }
  }
  return edit;
}

RC_GTEST_PROP(MergeNoteBodyProperties, LinesBothSidesKeptAreNeverLost, ()) {
  const int size = *rc::gen::inRange(0, 25);
  std::vector<std::string> base;
  std::string base_text;
  for (int i = 0; i < size; ++i) {
    base.push_back("base" + std::to_string(i));
    base_text += base.back() + "\n";
  }
  const SideEdit local = edit_side(base, "local");
  const SideEdit remote = edit_side(base, "remote");

  std::vector<std::string> kept_by_both;
  for (int i = 0; i < size; ++i) {
    if (local.kept[i] && remote.kept[i]) kept_by_both.push_back(base[i]);
  }
  const std::set<std::string> kept_set(kept_by_both.begin(), kept_by_both.end());

  // Each line both sides kept comes out once, as itself, in base order.
  const std::string merged = merge_note_body(base_text, local.text, remote.text);
  std::vector<std::string> found;
  for (const TextLine& line : split_lines(merged)) {
    if (kept_set.count(std::string(line.content))) found.emplace_back(line.content);
  }
  RC_ASSERT(found == kept_by_both);
}

RC_GTEST_PROP(MergeNoteBodyProperties, DisjointChangesMergeWithoutClash, ()) {
  // The base is a run of chunks, each followed by one line that neither side touches. A chunk (possibly empty,
  // then an insertion point) is changed by at most one side, so no two changes of different sides touch.
  const int chunks = *rc::gen::inRange(0, 8);
  std::string base, local, remote, expected;
  int line = 0, fresh = 0;
  for (int c = 0; c < chunks; ++c) {
    const int owner = *rc::gen::inRange(0, 3);  // 0 nobody, 1 local, 2 remote
    const int old_size = *rc::gen::inRange(0, 3);
    const int new_size = *rc::gen::inRange(0, 3);
    std::string old_lines, new_lines;
    for (int k = 0; k < old_size; ++k) old_lines += "base" + std::to_string(line++) + "\n";
    for (int k = 0; k < new_size; ++k) new_lines += "new" + std::to_string(fresh++) + "\n";
    const std::string separator = "base" + std::to_string(line++) + "\n";
    base += old_lines + separator;
    local += (owner == 1 ? new_lines : old_lines) + separator;
    remote += (owner == 2 ? new_lines : old_lines) + separator;
    expected += (owner == 0 ? old_lines : new_lines) + separator;
  }
  const std::string merged = merge_note_body(base, local, remote);
  RC_ASSERT(merged.find("<<<<<<< local") == std::string::npos);
  RC_ASSERT(merged == output_form(expected));
}

}  // namespace
}  // namespace vault_sync

#endif
