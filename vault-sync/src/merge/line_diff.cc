/*
 * Turns two lists of lines into runs of operations. Both lists become integers through one shared
 * table, dtl computes the edit script on those, and OpBuilder folds the script into ranges by
 * tracking its position in each list.
 */
#include "merge/line_diff.h"

#include <dtl/dtl.hpp>

#include <string_view>
#include <unordered_map>

namespace vault_sync {
namespace {

// Gives every distinct line text one number, so the differ compares integers instead of strings.
class LineNumbering {
 public:
  // Both lists must go through the same instance, or equal lines would not get equal numbers:
  // "a\n", "b\n" gives 0, 1, and then "b\n", "c\n" gives 1, 2.
  std::vector<int> number(const std::vector<TextLine>& lines) {
    std::vector<int> ids;
    ids.reserve(lines.size());
    for (const TextLine& line : lines) {
      const auto [it, inserted] = ids_.try_emplace(line.whole, static_cast<int>(ids_.size()));
      ids.push_back(it->second);
    }
    return ids;
  }

 private:
  // The keys are views, so the text behind the lines must stay alive as long as this table is
  // used.
  std::unordered_map<std::string_view, int> ids_;
};

// Collects the edit script into runs: one Equal per run of common lines, one other operation per stretch of
// deletions and insertions between them.
class OpBuilder {
 public:
  void common() {
    // A pending change ends where this common line starts, so it must be closed before the
    // positions advance.
    close_change();
    if (!ops_.empty() && ops_.back().kind == DiffOp::Equal) {
      ++ops_.back().old_range.end;
      ++ops_.back().new_range.end;
    } else {
      ops_.push_back({DiffOp::Equal, {old_pos_, old_pos_ + 1}, {new_pos_, new_pos_ + 1}});
    }
    ++old_pos_;
    ++new_pos_;
  }
  void deleted() {
    open_change();
    ++old_pos_;
  }
  void inserted() {
    open_change();
    ++new_pos_;
  }
  std::vector<DiffOp> finish() {
    // A change that reaches the end of the lists has no common line after it to close it.
    close_change();
    return std::move(ops_);
  }

 private:
  void open_change() {
    // Only the first edit of a stretch records the start, so deletions and insertions in any order
    // form one operation.
    if (!in_change_) {
      in_change_ = true;
      change_old_ = old_pos_;
      change_new_ = new_pos_;
    }
  }
  void close_change() {
    if (!in_change_) return;
    in_change_ = false;
    const LineRange old_range{change_old_, old_pos_};
    const LineRange new_range{change_new_, new_pos_};
    // At least one edit opened the change, so the two ranges are never both empty. Old [1, 3)
    // against new [1, 4) is a Replace.
    const DiffOp::Kind kind = old_range.size() == 0   ? DiffOp::Insert
                              : new_range.size() == 0 ? DiffOp::Delete
                                                      : DiffOp::Replace;
    ops_.push_back({kind, old_range, new_range});
  }

  std::vector<DiffOp> ops_;
  std::size_t old_pos_ = 0;
  std::size_t new_pos_ = 0;
  bool in_change_ = false;
  std::size_t change_old_ = 0;
  std::size_t change_new_ = 0;
};

}  // namespace

std::vector<DiffOp> diff_lines(const std::vector<TextLine>& old_lines, const std::vector<TextLine>& new_lines) {
  LineNumbering numbering;
  const std::vector<int> old_ids = numbering.number(old_lines);
  const std::vector<int> new_ids = numbering.number(new_lines);

  dtl::Diff<int> diff(old_ids, new_ids);
  diff.compose();

  OpBuilder builder;
  for (const auto& [id, info] : diff.getSes().getSequence()) {
    switch (info.type) {
      case dtl::SES_COMMON: builder.common(); break;
      case dtl::SES_DELETE: builder.deleted(); break;
      case dtl::SES_ADD: builder.inserted(); break;
    }
  }
  return builder.finish();
}

}  // namespace vault_sync
