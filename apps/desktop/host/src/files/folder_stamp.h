#pragma once
// The stamp a change poll compares a folder by: the number of its listed files, "/", and a digest of one line per
// file, its name, ":" and its time to the whole second ("0" without one), the lines in ascending order. The same
// files with the same times to the second give the same stamp whatever order the system lists them in.

#include <set>
#include <string>
#include <vector>

#include "files/kept_listings.h"

namespace velmora::files {

// The line `file` gives its folder's stamp.
std::string stamp_line(const ListedFile& file);
// The stamp of a folder whose files give `lines` (in any order).
std::string stamp_of(std::vector<std::string> lines);
// The stamp of a folder whose files give `lines`, kept in order already.
std::string stamp_of(const std::set<std::string>& lines);

}  // namespace velmora::files
