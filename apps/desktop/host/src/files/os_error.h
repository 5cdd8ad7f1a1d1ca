#pragma once
// The text of an operating-system error as the interface sees it: the system's own message followed by
// " (os error N)", e.g. "No such file or directory (os error 2)". The interface classifies file errors by these
// phrases, so every file failure that reaches it is written this way.

#include <string>

namespace velmora::files {

std::string os_error_text(int error_number);

}  // namespace velmora::files
