#pragma once
// A local path as the "file://" URI that hands it, as one piece, to the system's default handler.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::services {

// "file://" followed by the absolute path with every byte outside the unreserved set (letters, digits, "-", ".",
// "_", "~") and "/" percent-encoded, so blanks, quotes, ampersands, "#", "?" and "%" stay part of the path and a
// leading "-" can never read as an option. nullopt for an empty or relative path or one holding a NUL byte.
std::optional<std::string> file_uri_for_path(std::string_view path);

}  // namespace velmora::services
