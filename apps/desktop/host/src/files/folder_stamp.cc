/*
 * Makes the text a folder is compared by: each file becomes a line, and both stamp_of overloads
 * digest their lines in ascending order through one template.
 */
#include "files/folder_stamp.h"

#include <algorithm>

#include "files/line_digest.h"

namespace velmora::files {
namespace {

// Whole seconds of a time in milliseconds, rounded down as the interface's Math.floor does.
std::int64_t whole_seconds(std::int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

template <class Lines>
std::string stamp_of_sorted(const Lines& lines) {
  LineDigest digest;
  for (const std::string& line : lines) digest.add(line);
  return std::to_string(lines.size()) + "/" + digest.hex();
}

}  // namespace

std::string stamp_line(const ListedFile& file) {
  // 1999 ms gives "a.md:1" and -1 ms gives "a.md:-1".
  return file.name + ':' + (file.mtime_ms ? std::to_string(whole_seconds(*file.mtime_ms)) : std::string("0"));
}

std::string stamp_of(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return stamp_of_sorted(lines);
}

// Equal lines count once in a set, but each time in a vector.
std::string stamp_of(const std::set<std::string>& lines) { return stamp_of_sorted(lines); }

}  // namespace velmora::files
