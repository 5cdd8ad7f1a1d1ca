#pragma once
// The line differ under the note merge: which runs of an old list of lines stay, go, come or are replaced in a
// new one. Devices merge the same conflict the same way only if they diff alike, so the result is a fixed
// function of the two lists (no time limit, no heuristics that depend on the machine).

#include <cstddef>
#include <vector>

#include "merge/text_lines.h"

namespace vault_sync {

// A half-open range [begin, end) of line indexes.
struct LineRange {
  std::size_t begin = 0;
  std::size_t end = 0;

  std::size_t size() const { return end - begin; }
  friend bool operator==(const LineRange&, const LineRange&) = default;
};

struct DiffOp {
  enum Kind { Equal, Delete, Insert, Replace };

  Kind kind = Equal;
  LineRange old_range;
  LineRange new_range;

  friend bool operator==(const DiffOp&, const DiffOp&) = default;
};

// The operations that turn `old_lines` into `new_lines`, in order. They cover both lists from start to end with
// no gap; Equal runs hold the same lines on both sides; between two Equal runs stands at most one other
// operation (a Delete followed by an Insert is one Replace). Lines are compared whole, terminator included, so a
// last line without "\n" differs from the same line with one. The edit script is a shortest one (the O(NP)
// algorithm of Wu, Manber and Myers) except on inputs so far apart that the library bounds its search; the
// result is then longer but still exact and still the same on every machine. Never fails; thread-safe.
std::vector<DiffOp> diff_lines(const std::vector<TextLine>& old_lines, const std::vector<TextLine>& new_lines);

}  // namespace vault_sync
