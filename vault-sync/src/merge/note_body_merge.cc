#include "merge/note_body_merge.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "merge/line_diff.h"
#include "merge/text_lines.h"

namespace vault_sync {
namespace {

// One change of one side, or of both sides when both changed exactly the same base lines.
struct Hunk {
  LineRange base;
  LineRange local;
  LineRange remote;
  bool has_local = false;
  bool has_remote = false;
};

// What one side changed within a group of touching hunks: its lines (from its first hunk to its last, with the
// lines it kept in between) and the base lines those hunks span.
struct SideSpan {
  LineRange lines;
  LineRange base;
};

struct Group {
  LineRange base;
  std::optional<SideSpan> local;
  std::optional<SideSpan> remote;
};

void extend(std::optional<SideSpan>& span, const LineRange& lines, const LineRange& base) {
  if (!span) {
    span = SideSpan{lines, base};
  } else {
    span->lines.end = lines.end;
    span->base.end = std::max(span->base.end, base.end);
  }
}

std::vector<Hunk> collect_hunks(const std::vector<DiffOp>& local_ops, const std::vector<DiffOp>& remote_ops) {
  std::vector<Hunk> hunks;
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> by_base_range;
  for (const DiffOp& op : local_ops) {
    if (op.kind == DiffOp::Equal) continue;
    by_base_range.emplace(std::pair{op.old_range.begin, op.old_range.end}, hunks.size());
    hunks.push_back({op.old_range, op.new_range, {}, true, false});
  }
  for (const DiffOp& op : remote_ops) {
    if (op.kind == DiffOp::Equal) continue;
    const auto same = by_base_range.find({op.old_range.begin, op.old_range.end});
    if (same != by_base_range.end()) {
      hunks[same->second].remote = op.new_range;
      hunks[same->second].has_remote = true;
    } else {
      hunks.push_back({op.old_range, {}, op.new_range, false, true});
    }
  }
  std::stable_sort(hunks.begin(), hunks.end(), [](const Hunk& a, const Hunk& b) {
    return std::pair{a.base.begin, a.base.end} < std::pair{b.base.begin, b.base.end};
  });
  return hunks;
}

// Hunks whose base ranges overlap or merely touch belong to one group.
std::vector<Group> group_hunks(const std::vector<Hunk>& hunks) {
  std::vector<Group> groups;
  for (const Hunk& hunk : hunks) {
    if (groups.empty() || hunk.base.begin > groups.back().base.end) {
      groups.push_back({hunk.base, std::nullopt, std::nullopt});
    }
    Group& group = groups.back();
    group.base.end = std::max(group.base.end, hunk.base.end);
    if (hunk.has_local) extend(group.local, hunk.local, hunk.base);
    if (hunk.has_remote) extend(group.remote, hunk.remote, hunk.base);
  }
  return groups;
}

bool same_contents(const std::vector<TextLine>& a, LineRange a_range, const std::vector<TextLine>& b,
                   LineRange b_range) {
  if (a_range.size() != b_range.size()) return false;
  for (std::size_t i = 0; i < a_range.size(); ++i) {
    if (a[a_range.begin + i].content != b[b_range.begin + i].content) return false;
  }
  return true;
}

void add_lines(LineWriter& out, const std::vector<TextLine>& lines, LineRange range) {
  out.add_contents(lines, range.begin, range.end);
}

}  // namespace

std::string merge_note_body(std::string_view base_text, std::string_view local_text, std::string_view remote_text) {
  const std::vector<TextLine> base = split_lines(base_text);
  const std::vector<TextLine> local = split_lines(local_text);
  const std::vector<TextLine> remote = split_lines(remote_text);

  const std::vector<Group> groups = group_hunks(collect_hunks(diff_lines(base, local), diff_lines(base, remote)));

  LineWriter out;
  std::size_t cursor = 0;
  for (const Group& group : groups) {
    add_lines(out, base, {cursor, group.base.begin});
    if (group.local && group.remote) {
      // The same lines emitted once only when both sides replaced the whole region alike: if one side's changes
      // span less of the base than the region, equal lines would stand for different base lines, and taking
      // them once would drop a line that one side still had.
      const bool same_change = group.local->base == group.base && group.remote->base == group.base &&
                               same_contents(local, group.local->lines, remote, group.remote->lines);
      if (same_change) {
        add_lines(out, local, group.local->lines);
      } else {
        out.add("<<<<<<< local");
        add_lines(out, local, group.local->lines);
        out.add("=======");
        for (std::size_t i = group.base.begin; i < group.base.end; ++i) out.add("-", base[i].content);
        out.add("-------");
        add_lines(out, remote, group.remote->lines);
        out.add(">>>>>>> remote");
      }
    } else if (group.local) {
      add_lines(out, local, group.local->lines);
    } else {
      add_lines(out, remote, group.remote->lines);
    }
    cursor = group.base.end;
  }
  add_lines(out, base, {cursor, base.size()});
  return std::move(out).text();
}

}  // namespace vault_sync
